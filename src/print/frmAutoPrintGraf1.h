#pragma once

#include "AppContext.h"
#include "GrafData.h"

#include <QWidget>

class QPlainTextEdit;

// The print page: laid out as a page, shown only while it is printed.
class frmAutoPrintGraf1 : public QWidget
{
    Q_OBJECT
public:
    explicit frmAutoPrintGraf1(const AppContext &context, QWidget *parent = nullptr);

    // txtLegendaPrintGrafa.
    void setLegend(const QString &text);
    QString legend() const;

    // chtPrintGraf1 takes the whole table the graph window last loaded.
    void setTable(const GrafData &table, int recordCount);
    // Label2: " File:" and the file shown.
    void setFileLine(const QString &path);

private:
    const AppContext &m_context;
    QPlainTextEdit *m_txtLegendaPrintGrafa = nullptr;
};
