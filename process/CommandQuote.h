// Quoting of one argument for a Windows command line, and splitting a line
// into words again, by the rules the C runtime and CommandLineToArgvW use.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Text without blanks, tabs or double quotes is returned unchanged (so a
// trailing backslash alone stays as it is). Anything else is put in double
// quotes, embedded quotes escaped and the backslashes before a quote (or
// before the closing quote) doubled. An empty text becomes "". The text is
// in the ANSI code page given: the second byte of a double-byte character is
// no backslash (config/AnsiText.h), for the splitting does not take it for one.
std::string QuoteArgument(const std::string& arg, unsigned codePage);

// The same quoting, applied whatever the text holds.
std::string QuoteAlways(const std::string& arg, unsigned codePage);

// One word of a command line: what the program receives, and where each of
// its bytes stood in the line.
struct CommandWord {
    std::string text;             // after the quotes and escapes are taken out
    size_t begin = 0, end = 0;    // the word's bytes in the line
    std::vector<size_t> from;     // for each byte of text, its place in the line
    std::vector<unsigned char> inQuotes;  // for each byte of text: 1 when it stood inside quotes
    bool endsInQuotes = false;    // the line ended before the closing quote
};

// Splits a line as the C runtime splits a program's command line: outside
// quotes the bytes of blanks (blank and tab for the runtime) separate words;
// 2n backslashes before a quote give n and the quote opens or closes, 2n+1
// give n and a literal quote; other backslashes are literal. The second byte
// of a double-byte character (code page given) belongs to it. Two quotes
// inside quotes are read as a closing and an opening one; the runtimes
// differ there (a literal quote, the quotes ending or not), and this reading
// makes the word no shorter than any of them does.
std::vector<CommandWord> SplitCommandWords(const std::string& line, unsigned codePage,
                                           const char* blanks = " \t");
