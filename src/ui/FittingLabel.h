#pragma once

#include <QFont>
#include <QLabel>

// A plain-text label for a few lines in a fixed box (an answer, a reason):
// the text wraps at word ends, or anywhere within a word longer than the
// box, and is drawn in the largest size up to the label's own font at which
// it fits the box whole. A text that does not fit even at the smallest size
// shows its start, never cut at both ends. With word wrap turned off (a
// value, which must read as one line: 3.4028235E+38) the text stays on one
// line and only its size gives way.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    // The smallest size a text is drawn at to make it fit.
    static constexpr qreal SmallestPointSize = 6.0;

    explicit FittingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The font the text is drawn in at the label's present size.
    QFont shownFont() const { return fit().font; }
    // Whether part of the text is left out.
    bool isCut() const { return !fit().whole; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Fit
    {
        QFont font;
        int flags = 0;
        bool whole = true;
    };
    Fit fit() const;
};
