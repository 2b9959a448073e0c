#pragma once

#include <cctype>
#include <string>

// A case's description as a GoogleTest name: letters and digits, the rest
// turned into underscores.
inline std::string testName(std::string text)
{
    for (char &ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}
