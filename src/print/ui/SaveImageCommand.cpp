/*
 * Saves the graph window's chart to a file the operator picks. It builds a suggested name from the
 * day shown, then asks through the injected chooser or else the save dialog. It passes the chart's
 * data, sized to its record count, with the chart's size and a page description to
 * ChartImage::save. A failure is reported in a box; an empty answer returns before anything is
 * written.
 */
#include "print/ui/SaveImageCommand.h"

#include "core/Clock.h"
#include "core/MessageBoxes.h"
#include "graph/ui/Graf1.h"
#include "graph/ui/GrafChart.h"
#include "print/ui/ChartImage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

SaveImageCommand::SaveImageCommand(const AppContext &context, const Graf1 &graf, QObject *parent)
    : QObject(parent), m_context(context), m_graf(graf)
{
}

void SaveImageCommand::run(const QString &legend, QWidget *dialogParent, const QString &alarms)
{
    // Named after the day shown, beside the program's other files.
    const QString day = QFileInfo(m_graf.currentFile()).completeBaseName();
    // For a current file "day1.dat" this suggests "day1.png" in the program folder; with no file
    // loaded it suggests "chart.png".
    const QString suggested =
        QDir(m_context.paths.programFolder())
            .filePath((day.isEmpty() ? QStringLiteral("chart") : day) + QStringLiteral(".png"));
    // A set chooser replaces the dialog entirely, so no window opens.
    const QString file = m_chooseFile
                             ? m_chooseFile(suggested)
                             : QFileDialog::getSaveFileName(
                                   dialogParent, QStringLiteral("Save as image"), suggested,
                                   QStringLiteral("PNG picture (*.png);;SVG picture (*.svg);;"
                                                  "PDF page (*.pdf)"));
    if (file.isEmpty())
        return;
    // What the chart shows: the whole day, or the window the bars chose.
    const GrafChart &chart = m_graf.chtGraf1();
    GrafData shown = chart.data();
    // The copy is sized to the chart's record count; the chart's own data stays as it is.
    shown.resizeSlots(chart.recordCount());
    const ChartImage::Page page{m_graf.currentFile(), legend,        m_context.clock.now(),
                                chart.unit(),         chart.marks(), alarms};
    const Outcome saved = ChartImage::save(shown, file, chart.size(), page);
    // The reason ChartImage gives is shown as it stands.
    if (!saved.ok)
        m_context.messageBoxes.notSaved(QStringLiteral("Image not saved"), saved.reason);
}
