#pragma once

#include <QLabel>

// A one-line plain-text label that keeps its look while its text fits and,
// when it does not, shows the start of the text ending in "...", left
// aligned, never cut at both ends. An elided text is given in full at the top
// of the tooltip, above the label's own tooltip (such as the reason behind a
// status).
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(const QString &text = {}, QWidget *parent = nullptr);

    // Use these rather than QLabel's setText/setToolTip, so the tooltip
    // follows the text.
    void setFullText(const QString &text);
    // The label's own tooltip, as plain text; empty for none.
    void setPlainToolTip(const QString &tip);
    QString plainToolTip() const { return m_plainToolTip; }

    // Whether the text is too wide for the label at its present size.
    bool isElided() const;
    // The text as drawn.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textRect() const;
    void updateToolTip();

    QString m_plainToolTip;
};
