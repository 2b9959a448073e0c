/*
 * Writes the line plus a newline to the stream and flushes at once.
 */
#include "app/Console.h"

void Console::say(std::FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}
