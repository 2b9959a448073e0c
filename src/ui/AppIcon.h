#pragma once

#include <QIcon>

// The program's icon: four coloured probe bars, drawn at run time so no image
// file has to travel with the executable.
class AppIcon
{
public:
    static QIcon make();
};
