/*
 * Splits SID text into numbers from left to right, with one position that ReadNumber moves forward
 * for each field. The count tells how far the parse got, so callers must test it before using the
 * other members; text without "S-" gives 0.
 */
#include "config/SidText.h"

#include <cctype>

namespace {

// Reads the digits at pos in the given base; false when there are none.
bool ReadNumber(const std::string& text, size_t& pos, unsigned base, unsigned long& value)
{
    const size_t start = pos;
    value = 0;
    while (pos < text.size()) {
        // The cast matters: tolower is undefined for negative char values.
        const int c = std::tolower(static_cast<unsigned char>(text[pos]));
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = value * base + digit;
        ++pos;
    }
    return pos > start;
}

}  // namespace

SidFields ParseSidFields(const std::string& text)
{
    SidFields f;
    if (text.compare(0, 2, "S-") != 0)
        return f;
    size_t pos = 2;
    unsigned long value = 0;
    if (!ReadNumber(text, pos, 10, value))
        return f;
    f.revision = static_cast<unsigned>(value);
    f.count = 1;
    if (pos >= text.size() || text[pos] != '-' || !ReadNumber(text, ++pos, 16, value))
        return f;
    f.authority = static_cast<unsigned>(value);
    f.count = 2;
    for (int i = 0; i < 8; ++i) {
        if (pos >= text.size() || text[pos] != '-' || !ReadNumber(text, ++pos, 10, value))
            break;
        f.sub[i] = value;
        // Revision and authority are the first two fields, so "S-1-5-32-544" ends with i = 1 and a
        // count of 4.
        f.count = 3 + i;
    }
    return f;
}
