#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

// The preference store in a folder of the test's own, under the program's names.
inline void usePrivateHome(const QTemporaryDir& home)
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvoro"));
}
