/*
 * Names and titles the help window, which deletes itself once closed.
 */
#include "frmHelp.h"

frmHelp::frmHelp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Help:"));
    setAttribute(Qt::WA_DeleteOnClose);
}
