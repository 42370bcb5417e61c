// The medium checker: reads a medium folder as setup.exe reads it (the INI
// reader, the settings table, the option parser, the path, version and Java
// rules of the setup itself) and tells what will not work as its author
// probably meant. Portable: the folder comes through IMediumFiles.
#pragma once

#include "check/MediumFiles.h"
#include "config/Messages.h"
#include "pack/ProgramIdentity.h"

#include <string>
#include <utility>
#include <vector>

enum class Severity { Note, Warning, Error };

struct Diagnostic {
    enum Origin { File, Medium, CommandLine };
    Origin origin = Medium;
    std::string file;  // relative to the medium, for Origin File
    int line = 0;      // 0: the file as a whole
    Severity severity = Severity::Note;
    std::string rule;  // a short name, the same for every diagnostic of a rule
    std::string message;
};

struct CheckRequest {
    // The setup's executable name on the medium; "" to take it from the folder.
    std::string exeName;
    // The words of the command line the medium is started with, after the
    // program (as setup.exe splits them).
    std::vector<std::string> setupArgs;
    // Environment variables assumed on the target machine, NAME and value.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct CheckResult {
    std::string exeName;  // the executable the INI name follows
    std::string iniName;  // as found on the medium (or as setup.exe asks for it)
    std::vector<Diagnostic> diagnostics;  // in the order of files and lines
    // The Java command line of a run, machine facts as placeholders in <>;
    // empty when the run starts no Java installer, with the reason in noCommand.
    std::string command;
    std::string noCommand;
    // What the medium's [Pack] section gives for the one-file program (the
    // icon as its bytes), and the product's name as the setup reads it.
    ProgramIdentity identity;
    std::string productName;
    // The medium's own file: its Language= and its message sections.
    std::string language;
    CMediumMessages messages;
    int Count(Severity severity) const;
};

CheckResult CheckMedium(IMediumFiles& files, const CheckRequest& request);

// The folder of the medium as shown in the command line.
extern const char kMediumPlaceholder[];

// One diagnostic in the form compilers use: "dir/file:line: warning: text".
// dir is the medium folder as the user gave it ("." leaves file names bare).
std::string FormatDiagnostic(const Diagnostic& d, const std::string& dir);
const char* SeverityName(Severity severity);

// Names on the medium are read as a single-byte ANSI code page reads them:
// the target's code page is not known where media are built.
constexpr unsigned kMediumCodePage = 1252;
