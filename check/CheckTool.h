// The setup-check command: arguments, output forms and exit codes around
// CheckMedium. The medium folder is opened through openMedium, so the same
// code serves the Linux and the Windows build and the tests.
#pragma once

#include "check/MediumFiles.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Exit codes: clean, a finding that fails the check, a usage error, a
// one-file program that the starter would refuse as damaged.
enum { kCheckClean = 0, kCheckFailed = 1, kCheckUsage = 2, kCheckDamaged = 3 };

// args: the words after the program name.
int RunCheckTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::function<std::unique_ptr<IMediumFiles>(const std::string&)>& openMedium);
