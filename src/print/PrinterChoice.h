#pragma once

#include <QString>

// What the operator chose in "Settings" / "Printer": a printer by its name,
// or a file to print into. Only this is kept across a restart; paper and
// orientation set in the dialog last for the run.
struct PrinterChoice
{
    enum class Kind
    {
        Printer,
        File
    };

    Kind kind = Kind::Printer;
    // The printer's name, or the chosen file's path.
    QString name;

    static PrinterChoice printer(QString name) { return {Kind::Printer, std::move(name)}; }
    static PrinterChoice file(QString path) { return {Kind::File, std::move(path)}; }

    friend bool operator==(const PrinterChoice &, const PrinterChoice &) = default;
};
