// The setup-pack command: checks a medium folder with the checker's rules,
// then writes the starter followed by the whole medium as one program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit codes: written, refused (a finding, or a medium that cannot be
// packed), usage error.
enum { kPackWritten = 0, kPackRefused = 1, kPackUsage = 2 };

// The starter setup-pack takes when none is named, beside the tool.
extern const char kDefaultStarter[];

// args: the words after the program name.
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
