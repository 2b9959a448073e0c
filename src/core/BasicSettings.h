#pragma once

#include <QString>
#include <array>

// The program-wide basic settings record.
struct BasicSettings
{
    qint16 STime = 0;        // sampling time in seconds; 0 means no sampling
    QString VremeAutoPrinta; // auto-print time "hh:mm", or empty for none
    // Legend per graph number; only graph 1 exists, slot 0 stays unused.
    std::array<QString, 2> LegendaGraf;
    QString Naziv1;
    QString Naziv2;
    QString Naziv3;
    QString Naziv4;

    static constexpr qint16 DefaultSTime = 300;
    static QString defaultLegend()
    {
        return QStringLiteral("Legend: V01=RED  V02=BLU  V03=YEL  V04=GRN");
    }

    // The defaults taken when the file cannot be read. VremeAutoPrinta is not
    // touched: it keeps whatever value it last received.
    void setDefaults();
};
