// Writes the archive of a one-file setup after the starter: deflated entries
// (stored where deflating gains nothing), offsets counted from the start of
// the whole file, as a self-extractor needs them. The same input gives the
// same bytes: the caller's order, one fixed time stamp, no host facts.
#pragma once

#include <string>
#include <vector>

struct PackItem {
    std::string name;   // parts joined by '/'; a folder's name ends in '/'
    std::string bytes;  // a file's content
};

// Appends the archive of items, in their order, to out (which holds the
// starter). False, with the reason, when the result would not fit the format
// without ZIP64 (4 GiB, 65535 entries) or a name cannot be stored.
bool AppendZipArchive(std::string& out, const std::vector<PackItem>& items, std::string& error);
