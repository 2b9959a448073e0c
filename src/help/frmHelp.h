#pragma once

#include <QWidget>

// The help window with the operator's instructions.
class frmHelp : public QWidget
{
    Q_OBJECT
public:
    explicit frmHelp(QWidget *parent = nullptr);
};
