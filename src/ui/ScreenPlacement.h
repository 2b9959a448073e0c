#pragma once

class QWidget;

// Where top-level windows go on the screen.
namespace ScreenPlacement {
// Centres the window on the available area of its screen (the primary screen
// when it has none yet).
void centre(QWidget &window);
// Shrinks the window, frame included, to the available area of its screen
// when it is larger, then centres it there: every edge, the title and the
// menus stay on the screen.
void fitAndCentre(QWidget &window);
// Leaves the window where it is when it is wholly on a screen; else shrinks
// it to the available area of the screen it is most on (the primary screen
// when none) and moves it just far enough to be wholly there.
void keepOnScreen(QWidget &window);
} // namespace ScreenPlacement
