#pragma once

class QWidget;

// Where top-level windows go on the screen.
namespace ScreenPlacement {
// Centres the window on the available area of its screen (the primary screen
// when it has none yet).
void centre(QWidget &window);
} // namespace ScreenPlacement
