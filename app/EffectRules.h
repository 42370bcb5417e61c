// What the effect engine (app/Effects.h) does with each kind of effect in
// each run mode, and how its log lines are written. Portable: no Windows
// headers.
#pragma once

#include <string>

enum class RunMode { Normal, DryRun, Unattended };

// The ways the setup touches the world.
enum class EffectKind {
    Start,    // a program is started
    Write,    // a registry value or a file is written, copied or deleted, or
              // all windows are told of a change
    Restart,  // Windows is restarted, or the user is asked to restart it
    Window,   // a message box or a dialog of the setup is shown
};

enum class Verdict {
    Perform,   // carried out as in a normal run
    Withhold,  // not carried out; the run goes on (a box gets the mode's answer)
    EndRun,    // reported, and the run ends here
};

// Normal runs perform everything. Unattended runs show no window and never
// restart Windows. A dry run shows no window and ends at the first effect.
Verdict DecideEffect(RunMode mode, EffectKind kind);

// A property name that suggests a secret: it contains "password", "passwd",
// "pwd", "secret", "token", "credential" or "key" (so "apikey", "api_key",
// "api-key" and "api.key" too), in any letter case.
bool IsSecretName(const std::string& name);

// Where an unquoted secret value ends: at the end of its word, as in a
// command line, or at the end of its line, as in the entries of a message
// box (the duplicate-entry warning, the debug boxes).
enum class SecretEnd { Blank, Line };

// The text with the value of every name=value whose name suggests a secret
// replaced by "***". The text is split into words as the C runtime splits a
// command line (process/CommandQuote.h; line breaks outside quotes end a word
// too), so the name is the one the program receives: quotes and escapes
// taken out, up to its first "=" ("-D\"x.password\"=v" counts). The whole
// value goes, however it is quoted; quotes around it are kept so that the
// masked text splits into the same words ("-Dx.password=\"***\"",
// "\"-Dx.password=***\""). With SecretEnd::Line an unquoted value runs to the
// end of its line. An empty value stays empty. The code page is that of the
// text (0: a byte is a character).
std::string MaskSecrets(const std::string& text, SecretEnd end = SecretEnd::Blank,
                        unsigned codePage = 0);

// How a program start is logged and reported: "start (process, awaited): "
// followed by the command line as created, or "start (shell, hidden, not
// awaited): " followed by the file and the parameters the shell gets.
std::string StartDescription(bool shell, bool wait, bool hidden, const std::string& file,
                             const std::string& parameters);

// One event as a line of the log: secrets masked, line breaks written as \n.
std::string LogLineText(const std::string& event, unsigned codePage = 0);

// What became of the Java installer, for the last line of the log.
enum class InstallerStart {
    NotReached,  // the run ended before the installer was to be started
    Announced,   // about to be started; a dry run ends here
    Started,
    Failed,      // the launcher could not be started
};

struct RunSummary {
    InstallerStart start = InstallerStart::NotReached;
    std::string launcher;
    bool jarForm = false;
    std::string target;  // the jar, or the main class
    bool awaited = false;
};

// "summary: launcher X, jar Y, not awaited, exit code 0"; a run that did
// not get to the installer says so instead of the first three.
std::string SummaryText(const RunSummary& summary, unsigned long exitCode);

// A number as decimal text.
std::string NumberText(long long value);

struct LogTime {
    int year, month, day, hour, minute, second, milliseconds;
};

// "2026-12-15 20:11:23.123"
std::string LogTimeStamp(const LogTime& time);
