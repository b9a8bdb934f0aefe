// The per-user preference store, read only when its file is of a sane size.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// A preference file larger than this is not read: it counts as nothing saved, as a broken
// file does, so that a huge file cannot swell the program's memory.
inline constexpr qint64 kMaxPreferenceBytes = 64 * 1024;

// The file behind the store of the application's organisation and name, or nothing where the
// platform keeps the store elsewhere (the registry on Windows).
QString preferenceFile();

// The store. When its file is too large, a store without a file stands in: it reads nothing,
// keeps what is set for this run only, and leaves the file as it is.
std::unique_ptr<QSettings> openPreferences();
