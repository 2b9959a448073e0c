#pragma once

// A colour as the program's logic names it: red, green and blue from 0 to 255.
// The windows turn it into their toolkit's colour.
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};
