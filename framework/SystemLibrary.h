// Libraries loaded at run time and the system programs we start come from
// the system directory by full path, never through the search order that
// starts at the program's own folder (a setup often runs from a downloads
// folder where anything can lie).
#pragma once

#include <windows.h>

#include <string>

// The system directory with a trailing backslash; empty when it is unknown.
std::string SystemDirectory();

// Loads a library of the system directory by its file name; null on failure.
HMODULE LoadSystemLibrary(const std::string& name);

// The full path of a program of the system directory ("net.exe"); empty when
// the directory is unknown.
std::string SystemProgram(const std::string& name);
