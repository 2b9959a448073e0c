#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where the main window puts the panel and graph windows. At its design size
// the window holds them at their own sizes and places. The graph window takes
// whatever the window has more or less than that; the panel window keeps its
// size, or shrinks as a whole when the room is too narrow for it, or too low
// to leave the chart most of the height.
class MainLayout
{
public:
    static constexpr int WidthTwips = 19515;
    static constexpr int HeightTwips = 10650;
    static constexpr int StatusBarHeightTwips = 270;
    static constexpr int PanelTopTwips = 0;
    static constexpr int PanelLeftTwips = 50;
    static constexpr int GrafTopTwips = 2060;
    // The panel window shrinks rather than take more of the height than this.
    static constexpr double MaxPanelShareOfHeight = 0.3;

    struct Places
    {
        QRect panel;
        QRect graf;
    };

    // `room` is the client area the two windows share, `menuBarHeight` what
    // the menu bar takes of the design height; the design sizes are the
    // panel's and the graph's in twips. `window` gives the screen's twips.
    static Places place(QSize room, int menuBarHeight, QSize panelTwips, QSize grafTwips,
                        const QWidget &window);
};
