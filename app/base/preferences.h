// The per-user preference store, read only from a regular file of a sane size.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// A preference file larger than this is not read: it counts as nothing saved, so that a huge
// file cannot swell the program's memory.
inline constexpr qint64 kMaxPreferenceBytes = 64 * 1024;

// The file behind the store of the application's organisation and name, or nothing where the
// platform keeps the store elsewhere (the registry on Windows).
QString preferenceFile();

// The store. When its file is too large or not a regular file (a FIFO, a device, a link), a
// store without a file stands in: it reads nothing, keeps what is set for this run only, and
// leaves the file as it is; the console says why. A file read in part (a line that is not INI
// is skipped, and named on the console) gives what it could, and before the store first writes
// over it, it is copied as it was to "<file>.bad". The checks are made again at every read and
// write of the file, so a file swapped in while the program runs is neither read nor replaced.
std::unique_ptr<QSettings> openPreferences();

// The program's one store, opened as above on first use and kept for the whole run.
QSettings& sharedPreferences();
