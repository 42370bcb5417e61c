// Texts of the help dialog. Portable: no Windows headers.
#pragma once

#include <string>

// The option list the help dialog shows, lines separated by a line feed.
extern const char kHelpText[];

// The option list of a run: kHelpText, and in a one-file run (the starter
// sets SETUP_ONE_FILE for setup.exe) the starter's -extract too.
std::string HelpText(bool oneFileRun);
// An option list with a line added after the -findruntimes line (at the end
// when a translation has none).
std::string HelpTextWith(const std::string& text, const std::string& line);

// The heading in place of "Command Line Parameters": the first word of the
// command line that is no option, named; "" keeps the heading.
std::string HelpHeading(const std::string& unknownWord);

// Title of the help dialog: the executable's name (without extension) when
// no product name is set, else "Installer for <name> <version>".
std::string HelpDialogTitle(const std::string& productName, const std::string& productVersion,
                            const std::string& exeName);
