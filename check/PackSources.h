// The files of a medium folder as setup-pack takes them: every file and
// folder below it, refusing what a one-file setup cannot carry faithfully
// (links, special files). The rules on names and on the program the starter
// runs are here too, for setup-pack and setup-check alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackSource {
    std::string name;  // relative, parts joined by '/'; a folder's name ends in '/'
    uint64_t size = 0;
};

// Lists dir recursively. False with the reason (naming the file) on the
// first entry that cannot be packed or a folder that cannot be read. A name
// outside printable ASCII is listed (not entered) for PackNameProblems to
// tell; on Windows a character the ANSI code page lacks arrives as '?'.
bool ListPackSources(const std::string& dir, std::vector<PackSource>& sources, std::string& error);

// Every name of a medium (as PackSource names them) that a one-file setup
// cannot carry, each told once in its own line: a character outside
// printable ASCII (or '?', which no Windows name holds but the ANSI calls
// put in place of a character the code page lacks), whatever else
// EntryNameProblem refuses, and two names equal but for letter case.
std::vector<std::string> PackNameProblems(const std::vector<std::string>& names);

// Why the bytes of a file are no Windows program ("" when they begin as one
// does, with "MZ"): what the starter would fail to start.
std::string WindowsProgramProblem(const std::string& bytes);

// path's name below the folder dir as PackSource names it ("" when it lies
// outside), both taken as this system resolves them.
std::string NameInsideFolder(const std::string& dir, const std::string& path);

// A file's bytes by its path on this system.
bool ReadHostFile(const std::string& path, std::string& bytes);

// Writes a new file completely or not at all: a file beside it first, put in
// its place when every byte is written.
bool WriteHostFile(const std::string& path, const std::string& bytes);

// The folder of the running program, with a trailing separator.
std::string ProgramFolder();

// The separator of this system's paths.
extern const char kPathSeparator;
