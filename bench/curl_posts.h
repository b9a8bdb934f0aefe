// curl as the yardstick: the given JSON bodies POSTed one after another, each
// on a new connection, trusting the demo backend's authority.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <vector>

// Milliseconds for one curl process to send every body to url.
inline double curlPostsMs(const QString& url, const QStringList& bodies)
{
    QStringList arguments;
    for (const QString& body : bodies) {
        if (!arguments.isEmpty())
            arguments << QStringLiteral("--next");
        arguments << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null")
                  << QStringLiteral("--cacert") << QStringLiteral(DEMO_CA_FILE) << QStringLiteral("-H")
                  << QStringLiteral("Content-Type: application/json; charset=utf-8") << QStringLiteral("-H")
                  << QStringLiteral("Connection: close") << QStringLiteral("--data-binary") << body << url;
    }
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("curl"), arguments) != 0)
        qFatal("curl failed");
    return timer.nsecsElapsed() / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
