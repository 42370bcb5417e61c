// Paths and texts of the setup sequence that need no Windows calls.
#pragma once

#include <string>

// The directory with exactly one trailing backslash added when it lacks one
// (a drive root such as "C:\" stays as it is). Texts of the ANSI code page
// given (config/AnsiText.h).
std::string WithTrailingBackslash(const std::string& dir, unsigned codePage);

// The module's file name without directory and without its extension:
// "C:\medium\setup.exe" gives "setup", "D:\x\install" gives "install".
std::string ExeBaseName(const std::string& modulePath, unsigned codePage);

std::string WrongWindowsVersionMessage(const std::string& name, const std::string& osName);
std::string UnsupportedSystemMessage(const std::string& osName);

// Parameters for the Windows Installer in the -msi mode (a package path in
// the ANSI code page given).
std::string MsiPackageParameters(const std::string& package, unsigned codePage);
