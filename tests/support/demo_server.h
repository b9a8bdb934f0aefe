// The demo backend started as a child process on a free port with its own database.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DemoServer {
public:
    DemoServer();
    ~DemoServer();

    // Runs it with at most this many open files (soft and hard limit); before start().
    void limitOpenFiles(int descriptors) { openFiles_ = descriptors; }
    bool start(int port = 0); // waits until it listens; 0 picks a free port
    QString origin(const QString& host = QStringLiteral("localhost")) const;
    int port() const { return port_; }
    qint64 processId() const { return process_.processId(); }
    QString databasePath() const { return dir_.filePath(QStringLiteral("demo.sqlite")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    int openFiles_ = 0;
};
