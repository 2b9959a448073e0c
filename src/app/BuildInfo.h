#pragma once

#include <QString>

// Facts fixed when the program is built: its version (set once, in the top
// CMakeLists.txt) and the folder an installation puts the executable in.
namespace BuildInfo {
QString version();
QString installBinFolder();
} // namespace BuildInfo
