#pragma once

#include <QDateTime>
#include <QString>

// Since when something has been so, as the status line says it: "09:07" when
// it began on `now`'s day, "03.12.2024 09:07" when it began on another day
// (also a later one, after the clock was set back past midnight).
namespace SinceText {
QString since(const QDateTime &start, const QDateTime &now);
} // namespace SinceText
