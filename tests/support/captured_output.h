// One of the process's standard streams into a file while it lives, so that
// a test can read what the program wrote to its console.
#pragma once

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class CapturedOutput {
public:
    // stream: stdout or stderr.
    explicit CapturedOutput(FILE* stream) : stream_(stream), fd_(fileno(stream))
    {
        file_.open();
        std::fflush(stream_);
        saved_ = dup(fd_);
        dup2(file_.handle(), fd_);
    }
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // What was written so far; the stream goes back to where it went before.
    QByteArray text()
    {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
    FILE* stream_;
    int fd_;
    QTemporaryFile file_;
    int saved_ = -1;
};
