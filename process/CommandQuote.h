// Quoting of one argument for a Windows command line, by the rules the C
// runtime and CommandLineToArgvW use to split it again.
#pragma once

#include <string>

// Text without blanks, tabs or double quotes is returned unchanged (so a
// trailing backslash alone stays as it is). Anything else is put in double
// quotes, embedded quotes escaped and the backslashes before a quote (or
// before the closing quote) doubled. An empty text becomes "". The text is
// in the ANSI code page given: the second byte of a double-byte character is
// no backslash (config/AnsiText.h), for the splitting does not take it for one.
std::string QuoteArgument(const std::string& arg, unsigned codePage);

// The same quoting, applied whatever the text holds.
std::string QuoteAlways(const std::string& arg, unsigned codePage);
