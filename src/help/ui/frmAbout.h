#pragma once

#include "help/AboutFacts.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "Help" / "About": the version, the licence, the data folder with a button
// that opens it, and the size of the day logs. Close or Esc closes it.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(const AboutFacts &facts, QWidget *parent = nullptr);

    QString text() const;

private:
    AboutFacts m_facts;
    QLabel *m_text = nullptr;
};
