#pragma once

#include <QString>

// The operator's instructions shown by the help window. Every line, the last
// included, ends with CR LF.
class HelpText
{
public:
    static const QString Text;
};
