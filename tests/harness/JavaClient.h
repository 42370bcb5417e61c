// The real Java client of a run: the sample medium's Java installer, started
// by setup.exe through the launcher of the sample Java home, which hands the
// command line to the machine's own Java virtual machine (see
// examples/medium). The build stages them in BinDir() + "sample-medium\";
// without a JDK they are missing.
#pragma once

#include "tests/harness/Harness.h"

#include <string>
#include <utility>
#include <vector>

namespace harness {

// Folder of the staged sample medium, relative to BinDir().
extern const char kSampleMedium[];
// The Java installer's jar in it.
extern const char kSampleJar[];

// Empty when the sample medium's Java installer and launcher were built;
// otherwise why not, for a skip message.
std::string JavaClientMissing();

// Places the launcher as jre\bin\javaw.exe and jre\bin\java.exe and the
// Java installer as setup-installer.jar into the medium.
void AddJavaClient(const Medium& medium);

// What the launcher and the Java installer recorded. Texts are in the ANSI
// code page, like the setup's own.
struct JavaClientRun {
    bool finished = false;                 // the virtual machine has ended
    std::vector<std::string> received;     // argv as the launcher received it
    std::string java;                      // the virtual machine it ran
    std::vector<std::string> handedOn;     // the arguments it gave that one
    int exitCode = -1;
    std::vector<std::string> errors;       // the launcher's complaints
    std::string jvm;                       // as the Java installer names it
    std::vector<std::pair<std::string, std::string>> properties;  // as received
    std::vector<std::string> arguments;    // the program arguments received
    std::string output;                    // what the virtual machine printed

    // The value of a property; "<absent>" when it was not received.
    std::string Property(const std::string& name) const;
    std::string Report() const;            // readable, for failure messages
};

// Waits until the launcher of the medium saw the virtual machine end (Wine
// cannot wait for a Linux program, so setup.exe never does), then reads
// what was recorded. finished stays false when that took too long. The
// launcher logs beside itself: launcherFolder names where it is when it is
// not the medium's jre\bin (a runtime found installed).
JavaClientRun WaitForJavaClient(const Medium& medium, DWORD timeoutMs = 60000,
                                const std::string& launcherFolder = "");

// Text in the ANSI code page as UTF-8, for a terminal.
std::string AnsiToUtf8(const std::string& text);

}  // namespace harness
