/*
 * Places top-level windows inside the available geometry of a screen, counting the frame so the
 * title bar and borders are included. centre only moves the window; fitAndCentre and keepOnScreen
 * first shrink its client size to the room the screen leaves after the frame, then move it.
 */
#include "ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// A widget not yet tied to a screen falls back to the primary screen; with no screen at all the
// callers return without moving anything.
const QScreen *screenOf(const QWidget &window)
{
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}
} // namespace

void ScreenPlacement::centre(QWidget &window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    QRect frame = window.geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void ScreenPlacement::fitAndCentre(QWidget &window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // What the frame adds around the window; nothing before it is first shown.
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    const QSize room = available.size() - frameExtra;
    // expandedTo runs last, so the minimum size wins over the room and such a window can stay
    // larger than the screen.
    const QSize fitted = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (fitted != window.size())
        window.resize(fitted);
    QRect frame(QPoint(0, 0), fitted + frameExtra);
    frame.moveCenter(available.center());
    // A window that cannot shrink enough keeps its title bar on the screen.
    frame.moveLeft(std::max(frame.left(), available.left()));
    frame.moveTop(std::max(frame.top(), available.top()));
    window.move(frame.topLeft());
}

void ScreenPlacement::keepOnScreen(QWidget &window)
{
    const QRect frame = window.frameGeometry();
    // The screen sharing the most area with the frame wins; the 64-bit product keeps width ×
    // height exact, and a frame on no screen leaves best null.
    const QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return;
    const QRect available = best->availableGeometry();
    if (available.contains(frame))
        return;
    const QSize frameExtra = frame.size() - window.geometry().size();
    const QSize fitted =
        window.size().boundedTo(available.size() - frameExtra).expandedTo(window.minimumSize());
    if (fitted != window.size())
        window.resize(fitted);
    QRect moved(frame.topLeft(), fitted + frameExtra);
    // Right and bottom edges are pulled inside first, then left and top, so on a too-large window
    // the top-left corner wins. Example: area 0–1919 and a frame at 1800 with width 400 gives left
    // 1920 − 400 = 1520.
    moved.moveLeft(std::min(moved.left(), available.right() + 1 - moved.width()));
    moved.moveTop(std::min(moved.top(), available.bottom() + 1 - moved.height()));
    moved.moveLeft(std::max(moved.left(), available.left()));
    moved.moveTop(std::max(moved.top(), available.top()));
    window.move(moved.topLeft());
}
