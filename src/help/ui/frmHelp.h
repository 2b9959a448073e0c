#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The help window with the operator's instructions. The text can be edited on
// screen but is never saved: each new window shows the stored text again.
// Close or Esc closes it.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr);

    // Text1's text as it stands, with its lines ended by CR LF again.
    QString text() const;

    QPlainTextEdit &Text1() { return *m_Text1; }
    QPushButton &Command1() { return *m_Command1; }

private:
    QPlainTextEdit *m_Text1 = nullptr;
    QPushButton *m_Command1 = nullptr;
};
