#pragma once

#include "core/Outcome.h"

#include <QRect>
#include <QString>
#include <optional>

// Where the main window was and how large, so that a restart puts it back,
// kept in a file of its own beside the others (ExeName + "Window.ini"):
//
//   [window]
//   x=120
//   y=80
//   width=1300
//   height=710
//   maximized=false
//
// `x`, `y`, `width`, `height` are the window's place when it is not
// maximised, in the desktop's pixels, without its frame.
struct WindowPlace
{
    QRect normal;
    bool maximized = false;

    friend bool operator==(const WindowPlace &, const WindowPlace &) = default;

    // The place the file holds; none when there is no file, it cannot be
    // read, or its numbers do not make a window.
    static std::optional<WindowPlace> load(const QString &path);
    // Replaces the file; the old one stays whole if the new one cannot be
    // written.
    Outcome save(const QString &path) const;
};
