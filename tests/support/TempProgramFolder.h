#pragma once

#include "core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A program folder of its own for one test, with ExeName "quenovars".
class TempProgramFolder
{
public:
    TempProgramFolder() : m_paths(m_dir.path(), QStringLiteral("quenovars")) {}

    const AppPaths &paths() const { return m_paths; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every entry of the folder, to check that nothing was written.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

private:
    QTemporaryDir m_dir;
    AppPaths m_paths;
};
