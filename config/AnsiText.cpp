/*
 * Finds single-byte characters in code-page text without mistaking the second byte of a pair for
 * one. The searches step with NextCharacter, so they must start at the beginning of a character;
 * from inside a pair the walk could run out of step.
 */
#include "config/AnsiText.h"

#include <cstring>

bool IsLeadByte(unsigned codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:  // Shift JIS
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // GBK
    case 949:  // Unified Hangul Code
    case 950:  // Big5
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

size_t NextCharacter(const std::string& text, size_t pos, unsigned codePage)
{
    if (pos + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[pos])))
        return pos + 2;
    return pos + 1;
}

size_t FindCharacterOf(const std::string& text, const char* chars, unsigned codePage, size_t from)
{
    for (size_t pos = from; pos < text.size(); pos = NextCharacter(text, pos, codePage)) {
        const size_t next = NextCharacter(text, pos, codePage);
        // strchr also matches the terminator of chars, so a zero byte in the text is ruled out
        // first. In code page 932 the bytes 0x83 0x5C form one character: next is pos + 2, and the
        // 0x5C is not taken for a backslash.
        if (next == pos + 1 && text[pos] != '\0' && std::strchr(chars, text[pos]))
            return pos;
    }
    return std::string::npos;
}

size_t FindLastCharacterOf(const std::string& text, const char* chars, unsigned codePage)
{
    size_t last = std::string::npos;
    for (size_t pos = FindCharacterOf(text, chars, codePage); pos != std::string::npos;
         pos = FindCharacterOf(text, chars, codePage, pos + 1))
        last = pos;
    return last;
}

bool EndsWithCharacter(const std::string& text, char c, unsigned codePage)
{
    const char chars[] = {c, '\0'};
    // For empty text size() - 1 wraps round to npos, the very value that means no match, so the
    // emptiness test is what keeps the answer false.
    return !text.empty() && FindLastCharacterOf(text, chars, codePage) == text.size() - 1;
}
