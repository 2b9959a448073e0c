/*
 * Loads and saves the main window's normal rectangle and its maximised flag in the "window"
 * section of a small INI file. load first checks that the raw bytes are text, then reads the four
 * numbers and the flag through QSettings. It refuses the whole place when any number is absent or
 * out of range. save writes the whole file as one text in the same keys that load reads back.
 */
#include "core/WindowPlace.h"

#include "core/FileText.h"
#include "core/IniValue.h"
#include "core/SmallIniFile.h"

#include <QSettings>
#include <cstdlib>

namespace {
const QString Section = QStringLiteral("window");

// An absent key or one that is not an integer after trimming gives nullopt, and load then returns
// none.
std::optional<int> number(const QSettings &file, const QString &key)
{
    bool ok = false;
    const int value = IniValue::text(file, key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

std::optional<WindowPlace> WindowPlace::load(const QString &path)
{
    const SmallIniFile small(path);
    if (!small.read().ok || !FileText::isText(small.bytes()))
        return std::nullopt;
    QSettings file(small.readPath(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return std::nullopt;
    file.beginGroup(Section);
    const std::optional<int> x = number(file, QStringLiteral("x"));
    const std::optional<int> y = number(file, QStringLiteral("y"));
    const std::optional<int> width = number(file, QStringLiteral("width"));
    const std::optional<int> height = number(file, QStringLiteral("height"));
    // Only exactly "true" after trimming sets the flag; "True", an empty value or a missing key
    // all read as not maximised.
    const QString maximized = IniValue::text(file, QStringLiteral("maximized")).trimmed();
    file.endGroup();
    // Nothing smaller than a title bar is a window anyone meant.
    constexpr int Smallest = 50;
    constexpr int Largest = 100000;
    // A width of 40 is refused, while x = -200 is kept, because a position is limited only in
    // size, either side of zero.
    if (!x || !y || !width || !height || *width < Smallest || *height < Smallest ||
        *width > Largest || *height > Largest || std::abs(*x) > Largest || std::abs(*y) > Largest)
        return std::nullopt;
    WindowPlace place;
    place.normal = QRect(*x, *y, *width, *height);
    place.maximized = maximized == QLatin1String("true");
    return place;
}

Outcome WindowPlace::save(const QString &path) const
{
    const QString text = QStringLiteral("[%1]\nx=%2\ny=%3\nwidth=%4\nheight=%5\nmaximized=%6\n")
                             .arg(Section)
                             .arg(normal.x())
                             .arg(normal.y())
                             .arg(normal.width())
                             .arg(normal.height())
                             .arg(maximized ? QStringLiteral("true") : QStringLiteral("false"));
    return FileText::replaceFile(path, text);
}
