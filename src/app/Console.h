#pragma once

#include <QString>

#include <cstdio>

// The lines the program writes to its terminal (or the journal that takes
// its output): one line at a time, flushed at once, so that a line said
// before the program ends or is ended is never lost in a buffer.
namespace Console {
void say(std::FILE *stream, const QString &line);
} // namespace Console
