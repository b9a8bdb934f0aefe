// Whether ICU can do what the application asks of it, checked before the
// application runs.
#pragma once

#include <QString>

namespace engine {

// The application's dates are Spanish.
inline constexpr char kIcuCheckLocale[] = "es";

// True when ICU opens a date format with the locale's own data. ICU falls
// back to its root data without failing when a locale's data is missing (a
// missing or truncated data library), so a plain success says nothing: the
// format must come from the locale's language. Otherwise false, with the
// reason in *error when given.
bool icuFormatsDates(const char* locale, QString* error = nullptr);

} // namespace engine
