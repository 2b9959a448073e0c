#pragma once

#include <QStringView>
#include <optional>

// Reads the number at the start of a text the way the panel's replies have
// always been read: blanks, tabs and line feeds are skipped wherever they
// are; then an optional sign, digits, one "." and an exponent with E or D
// (either case), up to the first character that does not fit. "&H" and "&O"
// read a hexadecimal or octal whole number instead. A text without a leading
// number reads as 0. Returns nothing when the number is too large for a double
// (or, for &H and &O, for 32 bits).
class NumberPrefix
{
public:
    static std::optional<double> read(QStringView text);
};
