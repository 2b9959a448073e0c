#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

// A window laid out at fixed places (its design, in twips) that must still
// show everything when it is given less room: at its design size or larger
// every control keeps its design place and font; smaller, places, sizes and
// fonts shrink by one factor, the largest at which the design fits.
class DesignLayout : public QObject
{
    Q_OBJECT
public:
    // Takes every control of `window` as it is placed now as the design, and
    // follows the window's size from then on.
    DesignLayout(QWidget &window, QSize designSize);

    // The factor the controls are shown at: 1 at the design size or larger.
    double factor() const { return m_factor; }
    // The largest factor, at most 1, at which `design` fits into `room`.
    static double fitFactor(QSize room, QSize design);
    // A length of the design at a factor.
    static int scaled(int length, double factor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Control
    {
        QPointer<QWidget> widget;
        QRect place;
        QFont font;
    };
    void apply(double factor);

    QWidget &m_window;
    QSize m_designSize;
    std::vector<Control> m_controls;
    double m_factor = 1.0;
};
