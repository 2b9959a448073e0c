/*
 * Computes the pixel rectangles of the panel and graph windows from their twip design sizes and
 * the room the main window gives them. One factor scales the panel and the graph's top, and the
 * graph's size follows the room.
 */
#include "ui/MainLayout.h"

#include "ui/DesignLayout.h"
#include "ui/Twips.h"

#include <algorithm>

MainLayout::Places MainLayout::place(QSize room, int menuBarHeight, QSize panelTwips,
                                     QSize grafTwips, const QWidget &window)
{
    const QWidget *w = &window;
    const QSize designRoom(Twips::toPixels(WidthTwips, w),
                           Twips::toPixels(HeightTwips, w) -
                               Twips::toPixels(StatusBarHeightTwips, w) - menuBarHeight);
    const int panelLeft = Twips::toPixels(PanelLeftTwips, w);
    const QSize panelDesign = Twips::size(panelTwips.width(), panelTwips.height(), w);
    const int grafTopDesign = Twips::toPixels(GrafTopTwips, w);
    // The factor is the smaller of the panel's fit beside its left margin and the factor that puts
    // the graph's top at MaxPanelShareOfHeight of the room: at 96 DPI the design top is 137 px, so
    // a 400 px room caps it at 400 × 0.3 / 137 ≈ 0.876.
    const double factor = std::min(
        DesignLayout::fitFactor(QSize(room.width() - panelLeft, room.height()), panelDesign),
        room.height() * MaxPanelShareOfHeight / grafTopDesign);

    Places places;
    places.panel = QRect(DesignLayout::scaled(panelLeft, factor), Twips::toPixels(PanelTopTwips, w),
                         DesignLayout::scaled(panelDesign.width(), factor),
                         DesignLayout::scaled(panelDesign.height(), factor));
    const int top = DesignLayout::scaled(grafTopDesign, factor);
    const QSize grafDesign = Twips::size(grafTwips.width(), grafTwips.height(), w);
    // The graph gets its design size plus whatever the room differs from the design room, plus the
    // height freed by shrinking the panel (grafTopDesign - top); max with 0 keeps a tiny room from
    // giving a negative size.
    places.graf = QRect(
        0, top, std::max(grafDesign.width() + room.width() - designRoom.width(), 0),
        std::max(grafDesign.height() + room.height() - designRoom.height() + grafTopDesign - top,
                 0));
    return places;
}
