// Where the modules loaded on first use (the workbook writer, the charts
// screen) lie: beside the application library.
#pragma once

#include <QString>

QString moduleFolder();
