// The numbers of a security identifier written as text ("S-1-5-21-...").
#pragma once

#include <string>

struct SidFields {
    int count = 0;                 // fields read: revision, authority, sub-authorities
    unsigned revision = 0;
    unsigned authority = 0;        // read as hexadecimal digits
    unsigned long sub[8] = {};
};

// Reads "S-" revision "-" authority then up to eight "-" sub-authorities,
// stopping at the first field that is not a number (so a hive name such as
// "S-1-5-21-1-2-3-1001_Classes" yields its seven numbers).
SidFields ParseSidFields(const std::string& text);
