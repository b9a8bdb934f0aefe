// The model roles the selection lists answer beyond Qt's own.
#pragma once

#include <Qt>

namespace row_roles {

// True on the "Todos" row, which stands for every entry.
inline constexpr int todos = Qt::UserRole + 1;

} // namespace row_roles
