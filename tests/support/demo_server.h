// The demo backend started as a child process on a free port with its own database.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DemoServer {
public:
    DemoServer();
    ~DemoServer();

    bool start(int port = 0); // waits until it listens; 0 picks a free port
    QString origin(const QString& host = QStringLiteral("localhost")) const;
    int port() const { return port_; }
    QString databasePath() const { return dir_.filePath(QStringLiteral("demo.sqlite")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};
