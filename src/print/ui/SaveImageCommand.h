#pragma once

#include "core/AppContext.h"

#include <QObject>
#include <QString>
#include <functional>

class Graf1;
class QWidget;

// "Graph" / "Save as image...": the chart as the graph window shows it (the
// whole day, or the window the bars chose), at its size, into a PNG or SVG
// picture, or the printed page as a PDF. A name it cannot save as says why in
// a box and writes nothing; Cancel does nothing.
class SaveImageCommand : public QObject
{
    Q_OBJECT
public:
    SaveImageCommand(const AppContext &context, const Graf1 &graf, QObject *parent = nullptr);

    // Asks for the file, given a suggested one; an empty answer is Cancel.
    // The default shows the file-save dialog.
    using FileChooser = std::function<QString(const QString &suggested)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // `legend` goes under a PDF page's chart; `dialogParent` carries the
    // file dialog.
    void run(const QString &legend, QWidget *dialogParent, const QString &alarms = {});

private:
    const AppContext &m_context;
    const Graf1 &m_graf;
    FileChooser m_chooseFile;
};
