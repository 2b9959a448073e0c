#pragma once

#include <QLabel>

// A one-line plain-text label for a value that must be read whole: while its
// text fits it looks as it is set up; a text too wide for it (the largest
// readings, 3.4028235E+38) is drawn in a smaller size of the same font, so
// that every character shows, rather than cut at both ends.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The font the text is drawn in: the label's own, or a smaller size of it
    // when the text would not fit.
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};
