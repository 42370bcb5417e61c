// Paths and texts of the setup sequence that need no Windows calls.
#pragma once

#include "config/Messages.h"

#include <string>

// The directory with exactly one trailing backslash added when it lacks one
// (a drive root such as "C:\" stays as it is). Texts of the ANSI code page
// given (config/AnsiText.h).
std::string WithTrailingBackslash(const std::string& dir, unsigned codePage);

// The module's file name without directory and without its extension:
// "C:\medium\setup.exe" gives "setup", "D:\x\install" gives "install".
std::string ExeBaseName(const std::string& modulePath, unsigned codePage);

// The INI file beside the program (its folder, its base name, ".ini");
// empty when the module path names no folder.
std::string IniBesideProgram(const std::string& modulePath, const std::string& exeName,
                             unsigned codePage);

std::string WrongWindowsVersionMessage(const std::string& name, const std::string& osName);
std::string UnsupportedSystemMessage(const std::string& osName);

// How the Java installer is started: with -jar when the jar is there, else
// by its class, else not at all (a launcher without a jar or a class only
// prints its usage and fails).
enum class InstallerForm { Jar, Class, None };
InstallerForm ChooseInstallerForm(bool jarFound, const std::string& mainClass);

// The message when there is nothing to start. jarSought is InstallerJar
// made absolute (wildcard and all); empty when none is set.
std::string NoInstallerMessage(const std::string& jarSought, unsigned codePage);
// Which of its three forms the message takes, and the values it names.
MessageId NoInstallerMessageId(const std::string& jarSought, unsigned codePage, MessageArgs& args);

// Parameters for the Windows Installer in the -msi mode (a package path in
// the ANSI code page given).
std::string MsiPackageParameters(const std::string& package, unsigned codePage);
