// How a run ends, as its exit code tells the program that started it.
// Where the Windows Installer has a code for an outcome, it is used with the
// same meaning, since deployment tools already understand those; the small
// codes are the setup's own. Portable: no Windows headers.
#pragma once

enum class RunOutcome : unsigned long {
    Success = 0,
    CommandLineUnusable = 10,
    WindowsNotAllowed = 11,
    WindowsUnsupported = 12,
    NoJava = 13,
    WinsockMissing = 14,
    // The setup's folder cannot be used (its name does not survive the ANSI
    // code page and it has no short form).
    FolderUnusable = 15,
    InternetExplorerMissing = 16,
    // -jrejws: the Web Start configuration, or its log-on batch, was refused
    // (a folder that cannot be named, protected, or that is a link).
    WebStartNotConfigured = 17,
    Cancelled = 1602,
    FatalError = 1603,
};

const unsigned long kExitRestartStarted = 1641;
const unsigned long kExitRestartRequired = 3010;

enum class RestartState { None, Required, Started };

// What a run has come to when it ends.
struct RunEnd {
    RunOutcome outcome = RunOutcome::Success;
    // The program whose result is the run's (the Java installer, msiexec,
    // the runtime or component installer) was awaited and ended so.
    bool programAwaited = false;
    unsigned long programExitCode = 0;
    RestartState restart = RestartState::None;
};

// An outcome other than success decides; then an awaited program's failure;
// then a restart that was started or is still due; else 0.
unsigned long FinalExitCode(const RunEnd& end);

// The restart that the system's restart prompt leaves: started when its
// result has the reboot-in-progress flag, else still due (also when the
// prompt could not be shown, -1).
RestartState RestartAfterPrompt(int promptResult);
