// Libraries loaded at run time and the system programs we start come from
// the system directory by full path, never through the search order that
// starts at the program's own folder (a setup often runs from a downloads
// folder where anything can lie).
#pragma once

#include <windows.h>

#include <string>

// Takes the program's folder and the current folder out of the search for
// libraries, so that the libraries a system library imports or forwards to
// come from the system directory as well. Called first thing; where the
// system offers neither way (9x, NT 4.0, early XP) the search stays as it is.
void LockDllSearchOrder();

// Where only the current folder can be taken out of the search (XP to 7
// without the loader update), the program's folder is still searched first
// for what a system library loads by name on first use (the theme library
// with the first box, the random-number library, ...). This loads those
// libraries from the system directory ahead of time, so that the loads by
// name find them in memory. Called by LockDllSearchOrder on that path.
void LoadSystemLibrariesAhead();

// The names of the libraries it loads, each ended by a zero, the last by two.
extern const char kLoadedByName[];

// The system directory with a trailing backslash; empty when it is unknown.
std::string SystemDirectory();

// Loads a library of the system directory by its file name; null on failure.
HMODULE LoadSystemLibrary(const std::string& name);

// The full path of a program of the system directory ("net.exe"); empty when
// the directory is unknown.
std::string SystemProgram(const std::string& name);
