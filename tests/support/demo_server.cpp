/*
 * Runs the demo backend as a child process and blocks until it announces its port. start
 * configures the child (a termination signal when the parent dies, and an optional open-file
 * limit), launches it with its database and certificate, and scans standard output for the
 * listening line. The port taken from that line feeds origin. The destructor stops a still-running
 * child, first with a termination request and then by force.
 */
#include "demo_server.h"

#include <QRegularExpression>

#include <csignal>

#include <sys/prctl.h>
#include <sys/resource.h>

DemoServer::DemoServer() = default;

DemoServer::~DemoServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
}

bool DemoServer::start(int port)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The limit is copied into the lambda because the lambda runs in the child after fork, so
    // limitOpenFiles must come before start. A limit of 0 keeps the inherited limit.
    process_.setChildProcessModifier([limit = rlim_t(openFiles_)] {
        // A test that aborts takes its server with it: an orphan would keep the
        // test's output open, and ctest would wait for it until its time-out.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (limit > 0) {
            const rlimit files{limit, limit};
            setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    process_.start(QStringLiteral(DEMO_SERVER_PATH),
                   {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"), databasePath(),
                    QStringLiteral("--cert"), QStringLiteral(DEMO_CERT_FILE), QStringLiteral("--key"),
                    QStringLiteral(DEMO_KEY_FILE)});
    if (!process_.waitForStarted(5000))
        return false;
    static const QRegularExpression listening(QStringLiteral("^listening on https://127\\.0\\.0\\.1:(\\d+)"));
    // Gives up when 30 s pass with no new output and no whole line buffered, or when the child
    // ends.
    while (process_.waitForReadyRead(30000) || process_.canReadLine()) {
        while (process_.canReadLine()) {
            const auto match = listening.match(QString::fromUtf8(process_.readLine()));
            if (match.hasMatch()) {
                // The port comes from the announcement, so start(0) records the port the system
                // picked.
                port_ = match.captured(1).toInt();
                return true;
            }
        }
    }
    return false;
}

QString DemoServer::origin(const QString& host) const
{
    return QStringLiteral("https://%1:%2").arg(host).arg(port_);
}
