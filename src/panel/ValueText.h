#pragma once

#include <QString>

// How a reading is shown in its label: the shortest text that reads back as
// the same single-precision value, with the running locale's decimal
// separator (23.5, -1.5, 1E+20).
namespace ValueText {
QString format(float value);
}
