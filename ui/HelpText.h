// Texts of the help dialog. Portable: no Windows headers.
#pragma once

#include <string>

// The option list the help dialog shows, lines separated by a line feed.
extern const char kHelpText[];

// Title of the help dialog: the executable's name (without extension) when
// no product name is set, else "Installer for <name> <version>".
std::string HelpDialogTitle(const std::string& productName, const std::string& productVersion,
                            const std::string& exeName);
