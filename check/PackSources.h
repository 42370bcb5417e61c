// The files of a medium folder as setup-pack takes them: every file and
// folder below it, refusing what a one-file setup cannot carry faithfully
// (links, special files, names outside printable ASCII).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackSource {
    std::string name;  // relative, parts joined by '/'; a folder's name ends in '/'
    uint64_t size = 0;
};

// Lists dir recursively. False with the reason (naming the file) on the
// first entry that cannot be packed or a folder that cannot be read.
bool ListPackSources(const std::string& dir, std::vector<PackSource>& sources, std::string& error);

// A file's bytes by its path on this system.
bool ReadHostFile(const std::string& path, std::string& bytes);

// Writes a new file completely or not at all: a file beside it first, put in
// its place when every byte is written.
bool WriteHostFile(const std::string& path, const std::string& bytes);

// The folder of the running program, with a trailing separator.
std::string ProgramFolder();

// The separator of this system's paths.
extern const char kPathSeparator;
