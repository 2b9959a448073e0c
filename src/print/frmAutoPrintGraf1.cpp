/*
 * Builds the print page as a window holding a single plain-text box for the legend; setLegend and
 * legend write and read that box's text.
 */
#include "frmAutoPrintGraf1.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

frmAutoPrintGraf1::frmAutoPrintGraf1(const AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmAutoPrintGraf1"));
    setWindowTitle(QStringLiteral("Zbirni:"));
    // The layout makes the legend box fill the whole window.
    auto *layout = new QVBoxLayout(this);
    m_txtLegendaPrintGrafa = new QPlainTextEdit(this);
    layout->addWidget(m_txtLegendaPrintGrafa);
}

void frmAutoPrintGraf1::setLegend(const QString &text) { m_txtLegendaPrintGrafa->setPlainText(text); }
QString frmAutoPrintGraf1::legend() const { return m_txtLegendaPrintGrafa->toPlainText(); }
void frmAutoPrintGraf1::setTable(const GrafData &, int) {}
void frmAutoPrintGraf1::setFileLine(const QString &) {}
