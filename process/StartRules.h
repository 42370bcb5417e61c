// How an external program is started: decisions that need no Windows calls.
#pragma once

#include <string>

enum class StartWay { Shell, CreateProcess };

// Windows 95 and 98 create the process; NT 4.0 and later use the shell when
// the caller prefers it; every other version (unknown, Win32s, ME, NT 3.51)
// goes through the shell.
StartWay ChooseStartWay(int windowsVersion, bool preferShell);

// The parameters as the shell gets them: without leading white space.
std::string TrimLeadingWhitespace(const std::string& text);

// The command line for process creation: the command followed directly by
// the parameters (which begin with a blank). A program path holding a blank
// is quoted, so CreateProcess cannot take "C:\Program" for the program.
std::string ProcessCommandLine(const std::string& command, const std::string& parameters);

// A program path as a Run or RunOnce value, which Windows splits like a
// command line when it runs it later: one word. A path that still holds a
// blank or tab (no short form exists on its volume) is quoted.
std::string RunEntryCommand(const std::string& programPath);
