/*
 * Shrinks a window's controls by one factor, always from what they were at construction. The
 * constructor records each child's geometry and font and applies the first factor; every resize of
 * the window, caught by the event filter, recomputes all of them from that record, so resizing
 * again and again never adds up rounding.
 */
#include "ui/DesignLayout.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

DesignLayout::DesignLayout(QWidget &window, QSize designSize)
    : QObject(&window), m_window(window), m_designSize(designSize)
{
    // findChildren is recursive by default, so nested controls are taken too, each with its place
    // relative to its own parent.
    for (QWidget *child : window.findChildren<QWidget *>())
        if (!child->isWindow())
            m_controls.push_back({child, child->geometry(), child->font()});
    window.installEventFilter(this);
    apply(fitFactor(window.size(), m_designSize));
}

double DesignLayout::fitFactor(QSize room, QSize design)
{
    if (design.width() <= 0 || design.height() <= 0)
        return 1.0;
    // E.g. room 800x600 and design 1000x500 give min(0.8, 1.2) = 0.8; any room at least as large
    // as the design gives 1.
    return std::clamp(
        std::min(double(room.width()) / design.width(), double(room.height()) / design.height()),
        0.0, 1.0);
}

int DesignLayout::scaled(int length, double factor)
{
    return int(std::floor(length * factor));
}

bool DesignLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Resize)
        apply(fitFactor(m_window.size(), m_designSize));
    return QObject::eventFilter(watched, event);
}

void DesignLayout::apply(double factor)
{
    // m_factor starts at 1, so a window already at its design size is left exactly as placed.
    if (factor == m_factor)
        return;
    m_factor = factor;
    for (const Control &control : m_controls) {
        if (!control.widget)
            continue;
        const QRect &p = control.place;
        // Edges are scaled, not sizes, so neighbours that touched still touch.
        const int left = scaled(p.left(), factor);
        const int top = scaled(p.top(), factor);
        // E.g. left 10, width 5 at 0.5: left 5, right floor(7.5) = 7, width 2.
        control.widget->setGeometry(left, top, scaled(p.left() + p.width(), factor) - left,
                                    scaled(p.top() + p.height(), factor) - top);
        QFont font = control.font;
        // At factor 1 the recorded font is set back unchanged.
        if (factor < 1.0) {
            if (font.pointSizeF() > 0)
                font.setPointSizeF(std::max(font.pointSizeF() * factor, 1.0));
            else if (font.pixelSize() > 0)
                font.setPixelSize(std::max(scaled(font.pixelSize(), factor), 1));
        }
        control.widget->setFont(font);
    }
}
