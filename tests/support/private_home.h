#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

// The preference store and the home folder (where exports start) in a folder
// of the test's own, under the program's names.
inline void usePrivateHome(const QTemporaryDir& home)
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Brisvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvoro"));
}
