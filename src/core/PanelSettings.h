#pragma once

#include <QString>

// The panel's own settings, kept as the texts the operator typed.
struct PanelSettings
{
    QString Com = QStringLiteral("1");
    QString Baud = QStringLiteral("9600");
    QString ID;
    QString Naziv = QStringLiteral("Panel1 label:");

    friend bool operator==(const PanelSettings &, const PanelSettings &) = default;
};
