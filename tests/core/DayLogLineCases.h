#pragma once

#include <QByteArray>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// Lines that look nearly like the day log's: the ones where its short reading
// and the general rules could part. The line reader's tests and the loader's
// read the same lines.
namespace DayLogLineCases {

struct Named
{
    const char *name;
    const char *line;
    bool dayLogShape; // taken the short way
};

// In this order a file also goes back and forth between the two ways.
inline const std::vector<Named> &nearlyLikeTheDayLogs()
{
    static const std::vector<Named> cases = {
        {"the day log's own line", "\"14:05\",23.5,24.1,-4,0.25\r\n", true},
        {"LF only", "\"14:05\",23.5,24.1,-4,0.25\n", true},
        {"unquoted time", "14:05,23.5,24.1,-4,0.25\r\n", true},
        {"short number forms", "\"14:05\",.5,-.5,5.,-0\r\n", true},
        {"fifteen digits", "\"14:05\",123456789012345,-0.00000000000001,99999999999999.9,1\r\n",
         true},
        {"sixteen digits", "\"14:05\",1234567890123456,0.000000000000001,1,1\r\n", false},
        {"digits beyond a 64-bit number", "\"14:05\",123456789012345678901234,1,1,1\r\n", false},
        {"text in a number", "\"14:05\",23.5x,24,25,26\r\n", false},
        {"exponents", "\"14:05\",1E-3,2e2,3D1,-2.5d-1\r\n", false},
        {"plus sign", "\"14:05\",+3,4,5,6\r\n", false},
        {"blanks around numbers", "\"14:05\", 23.5,24 ,\t25,26 \r\n", false},
        {"two CRs", "\"14:05\",23.5,24,25,26\r\r\n", false},
        {"CR inside the line", "\"14:05\",23.5,24\r,25,26\r\n", false},
        {"quoted numbers", "\"14:05\",\"23.5\",24,25,\"26\"\r\n", false},
        {"empty fields and lone signs", "\"14:05\",,-,.,-.\r\n", false},
        {"two points", "\"14:05\",1.2.3,4,5,6\r\n", false},
        {"nan and inf", "\"14:05\",nan,inf,-inf,1\r\n", false},
        {"beyond a float", "\"14:05\",1E39,-1E39,3.4E38,1\r\n", false},
        {"a fifth value", "\"14:05\",1,2,3,4,5\r\n", false},
        {"three values", "\"14:05\",1,2,3\r\n", false},
        {"text after the time's quote", "\"14:05\"x,1,2,3,4\r\n", false},
        {"blank before the time", " \"14:05\",1,2,3,4\r\n", false},
        {"time without its closing quote", "\"14:05,1,2,3,4\r\n", false},
        {"one-digit hour", "\"9:05\",1,2,3,4\r\n", false},
        {"the day log's line after it", "\"14:10\",1,2,3,4\r\n", true},
        {"the one-digit hour again", "\"9:05\",1,2,3,4\r\n", false},
        {"hour 24", "\"24:00\",1,2,3,4\r\n", false},
        {"minute 60", "\"14:60\",1,2,3,4\r\n", false},
        {"time with seconds", "\"14:05:10\",1,2,3,4\r\n", false},
        {"semicolons", "\"14:05\";\"23.5\";\"24\";\"25\";\"26\"\r\n", false},
        {"blank line", "   \r\n", false},
        {"the day log's line last", "\"23:59\",-0.1,0.1,999.9,-999.9\r\n", true},
    };
    return cases;
}

// Day log lines with random values (times up to 25:61), a quarter of them
// then changed at random a character or two: most stay the day log's, the
// rest are every kind of near miss. Each line with its line end.
inline std::vector<QByteArray> changedDayLogLines(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    auto number = [&] {
        std::string digits;
        for (int n = 1 + below(17); n > 0; --n)
            digits += char('0' + below(10));
        if (below(3) != 0)
            digits.insert(size_t(below(int(digits.size()) + 1)), ".");
        return (below(3) == 0 ? "-" : "") + digits;
    };
    static const char changes[] = "0123456789.-+eEdD\", \t\rx:";

    std::vector<QByteArray> lines;
    for (int i = 0; i < count; ++i) {
        char time[8];
        std::snprintf(time, sizeof time, "%02d:%02d", below(26), below(62));
        std::string line = below(8) == 0 ? time : std::string("\"") + time + "\"";
        for (int k = 0; k < 4; ++k)
            line += "," + number();
        for (int n = below(4) == 0 ? 1 + below(2) : 0; n > 0; --n) {
            const size_t at = size_t(below(int(line.size()) + 1));
            const char c = changes[below(int(sizeof changes) - 1)];
            switch (below(3)) {
            case 0:
                line.insert(at, 1, c);
                break;
            case 1:
                if (at < line.size())
                    line[at] = c;
                break;
            default:
                if (at < line.size())
                    line.erase(at, 1);
            }
        }
        line += below(5) == 0 ? "\n" : "\r\n";
        lines.emplace_back(QByteArray::fromStdString(line));
    }
    return lines;
}

} // namespace DayLogLineCases
