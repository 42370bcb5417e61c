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

// A property name that suggests a secret: it contains "password", "secret",
// "token" or "key", in any letter case.
bool IsSecretName(const std::string& name);

// Where an unquoted secret value ends: at white space, as in a command line,
// or at the end of its line, as in the entries of a message box (the
// duplicate-entry warning, the debug boxes).
enum class SecretEnd { Blank, Line };

// The text with the value of every name=value whose name suggests a secret
// replaced by "***". The name is the word before the "=" (so "-Dx.password"
// counts); a value in double quotes keeps them and ends at the closing quote
// by the C runtime's rules, as does a value whose word a quote opened before
// the name ("-Dx.password=a b"); any other value ends as end says. An empty
// value stays empty.
std::string MaskSecrets(const std::string& text, SecretEnd end = SecretEnd::Blank);

// How a program start is logged and reported: "start (process, awaited): "
// followed by the command line as created, or "start (shell, hidden, not
// awaited): " followed by the file and the parameters the shell gets.
std::string StartDescription(bool shell, bool wait, bool hidden, const std::string& file,
                             const std::string& parameters);

// One event as a line of the log: secrets masked, line breaks written as \n.
std::string LogLineText(const std::string& event);

// A number as decimal text.
std::string NumberText(long long value);

struct LogTime {
    int year, month, day, hour, minute, second, milliseconds;
};

// "2026-12-15 20:11:23.123"
std::string LogTimeStamp(const LogTime& time);
