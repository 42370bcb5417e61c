// Writes the archive of a one-file setup after the starter: each file in the
// smallest of the methods asked for (LZMA or Deflate, else stored), offsets
// counted from the start of the whole file, as a self-extractor needs them.
// The same input gives the same bytes: the caller's order, one fixed time
// stamp, no host facts.
#pragma once

#include <string>
#include <vector>

struct PackItem {
    std::string name;   // parts joined by '/'; a folder's name ends in '/'
    std::string bytes;  // a file's content
};

// Deflate: deflated or stored entries only, which every ZIP tool reads.
// Lzma: an entry is LZMA (pack/Lzma.h) where that is smaller than both.
enum class PackCompression { Deflate, Lzma };

// Appends the archive of items, in their order, to out (which holds the
// starter). False, with the reason, when the result would not fit the format
// without ZIP64 (4 GiB, 65535 entries), a name cannot be stored or the
// encoder fails.
bool AppendZipArchive(std::string& out, const std::vector<PackItem>& items, std::string& error,
                      PackCompression compression = PackCompression::Deflate);
