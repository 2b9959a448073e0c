/*
 * Fills the basic settings record with its defaults when its file cannot be read.
 */
#include "core/BasicSettings.h"

void BasicSettings::setDefaults()
{
    LegendaGraf[1] = defaultLegend();
    STime = DefaultSTime;
    Naziv1 = QStringLiteral("MyLabel1:");
    Naziv2 = QStringLiteral("MyLabel2:");
    Naziv3 = QStringLiteral("MyLabel3:");
    Naziv4 = QStringLiteral("MyLabel4:");
}
