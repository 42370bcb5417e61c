// Java properties files (the Web Start settings) read and rewritten by the
// rules Java reads them with, so that settings we do not own come back
// exactly as they were. No Windows calls.
//
// The rules: a line ends in LF, CR LF or CR. Lines that are empty or hold
// only blanks (space, tab, form feed) are skipped; so is a line whose first
// non-blank byte is "#" or "!", a comment. Any other line starts a setting; a
// line ending in an odd number of backslashes goes on in the next line, whose
// leading blanks are dropped (an empty next line ends it). A line holding
// only a backslash reads as nothing yet: the line after it is taken afresh,
// so blank lines and comments there are skipped; as the file's last line
// (with no line end, LF or CR) it sets the empty key to "". The key runs to
// the first "=", ":" or blank not escaped by a backslash; the value begins
// after blanks and one "=" or ":". Bytes are Latin-1 characters, "\uXXXX"
// any other.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using PropertyList = std::vector<std::pair<std::string, std::string>>;

// One setting of a properties file.
struct PropertySetting {
    std::string key;       // as Java compares it: escapes resolved, UTF-8
    std::string rawKey;    // as written (continuation lines joined)
    std::string rawValue;  // as written (continuation lines joined)
    size_t begin = 0;      // its bytes in the file: the first line's start...
    size_t end = 0;        // ...to the end of the last line's line end
    // The file ends inside it: after a backslash that asks for a next line.
    bool continuedAtEnd = false;
    // ...with nothing before that backslash: Java sets the empty key to "".
    bool emptyAtEnd = false;
};

std::vector<PropertySetting> ParsePropertiesText(const std::string& bytes);

// A key Java would read the same as the one before it, with both values.
struct DuplicateProperty {
    std::string key, oldValue, newValue;
};
std::vector<DuplicateProperty> FindDuplicateProperties(
    const std::vector<PropertySetting>& settings);

// The file's text with the settings given in place of every setting of
// their keys: each other setting in its order, byte for byte with its line
// ends, then ours as "key=value" lines in the order given, then an empty
// line. Comment and blank lines go. A setting the file ends inside is closed
// by an empty line, or by "=" where it is a lone backslash, so that it reads
// as before. The keys given are plain (no escapes).
std::string ReplacePropertySettings(const std::string& bytes, const PropertyList& ours);
