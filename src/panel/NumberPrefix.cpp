#include "panel/NumberPrefix.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Walks the text, stepping over the characters that never count.
class Cursor
{
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    char16_t peek()
    {
        while (m_pos < m_text.size() && skipped(m_text[m_pos].unicode()))
            ++m_pos;
        return m_pos < m_text.size() ? m_text[m_pos].unicode() : u'\0';
    }
    void next() { ++m_pos; }

private:
    static bool skipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigit(char16_t c)
{
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// &H and &O: up to 16 bits the value is a signed 16-bit number (&HFFFF is -1),
// up to 32 bits a signed 32-bit one; more does not fit.
std::optional<double> readRadix(Cursor &cursor, int radix)
{
    quint64 value = 0;
    while (true) {
        const int digit = hexDigit(cursor.peek());
        if (digit < 0 || digit >= radix)
            break;
        cursor.next();
        value = value * quint64(radix) + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    return double(qint32(quint32(value)));
}

} // namespace

std::optional<double> NumberPrefix::read(QStringView text)
{
    Cursor cursor(text);
    if (cursor.peek() == u'&') {
        cursor.next();
        const char16_t kind = cursor.peek();
        if (kind == u'H' || kind == u'h') {
            cursor.next();
            return readRadix(cursor, 16);
        }
        if (kind == u'O' || kind == u'o') {
            cursor.next();
            return readRadix(cursor, 8);
        }
        return 0.0;
    }

    bool negative = false;
    if (cursor.peek() == u'-' || cursor.peek() == u'+') {
        negative = cursor.peek() == u'-';
        cursor.next();
    }

    // The digits without their leading zeros, and where the point falls, so
    // the size of the number is known before it is converted.
    std::string digits;
    int pointShift = 0; // the decimal exponent of the last digit kept
    bool sawDigit = false;
    bool sawPoint = false;
    while (true) {
        const char16_t c = cursor.peek();
        if (isDigit(c)) {
            sawDigit = true;
            if (!digits.empty() || c != u'0')
                digits.push_back(char(c));
            if (sawPoint)
                --pointShift;
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
        cursor.next();
    }
    if (!sawDigit)
        return 0.0;

    long exponent = 0;
    const char16_t e = cursor.peek();
    if (e == u'E' || e == u'e' || e == u'D' || e == u'd') {
        cursor.next();
        bool negativeExponent = false;
        if (cursor.peek() == u'-' || cursor.peek() == u'+') {
            negativeExponent = cursor.peek() == u'-';
            cursor.next();
        }
        while (isDigit(cursor.peek())) {
            // Past a few thousand the answer is 0 or too large either way.
            if (exponent < 100000)
                exponent = exponent * 10 + (cursor.peek() - u'0');
            cursor.next();
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    if (digits.empty())
        return negative ? -0.0 : 0.0;
    const long scale = exponent + pointShift;
    // The number is about 10^(digits + scale - 1).
    const long magnitude = long(digits.size()) + scale - 1;
    if (magnitude > 308)
        return std::nullopt;
    if (magnitude < -400)
        return negative ? -0.0 : 0.0;

    const std::string number = digits + 'e' + std::to_string(scale);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range)
        return magnitude > 0 ? std::nullopt : std::optional<double>(negative ? -0.0 : 0.0);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}
