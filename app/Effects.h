// The one way the setup touches the world: programs started, boxes and
// dialogs shown, registry values and files written, Windows restarted. Each
// passes through this engine, whose mode (normal, dry run, unattended)
// decides what happens to it (app/EffectRules.h) and whose log hears every
// effect and every fact the stages note. It also keeps what the run has come
// to, for the exit code (app/ExitCodes.h).
//
// Until Begin the engine performs everything as a normal run does and keeps
// no record; RunSetup calls Hold first, so that what happens before the
// settings are known reaches the log and the mode as well.
#pragma once

#include "app/EffectRules.h"
#include "app/ExitCodes.h"
#include "config/Messages.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

class CDialog;

// Pieces of text joined into one event; the call site builds no string.
typedef std::initializer_list<const char*> Pieces;

class CEffects {
public:
    CEffects() = default;
    ~CEffects();
    CEffects(const CEffects&) = delete;
    CEffects& operator=(const CEffects&) = delete;

    // Keeps notes, and boxes that only have an OK button, until Begin.
    void Hold();
    // Sets the mode and opens the log (appending; "" for none), then writes
    // and shows what was held. A log that cannot be opened is no log.
    void Begin(const std::string& logPath, RunMode mode);
    RunMode Mode() const { return m_mode; }

    // A fact or a decision: a line of the log, and of a dry run's report.
    void Note(Pieces event);

    // A message box without owner, as MessageBoxA; when it is not shown the
    // answer is OK. The box and its answer are logged.
    int Box(const std::string& text, const char* caption, UINT type);
    // A message box of the run's texts (ui/UiText.h): the English text as
    // Box shows it, or in a localized run the run's language, through the
    // wide calls on the NT family. The log holds what the box shows.
    int Say(const Message& text, MessageId caption, UINT type);
    // The same for a text of the system's (ANSI) under a caption of ours.
    int Say(const std::string& systemText, MessageId caption, UINT type);
    // A debug box: always logged, shown only when debug is set. logText,
    // when given, stands in the log for a text that another line holds.
    void DebugBox(bool debug, const std::string& caption, const std::string& text,
                  UINT type = MB_OK, const char* logText = nullptr);
    // A modal dialog; when it is not shown the answer is the one given.
    INT_PTR Modal(CDialog& dialog, const char* caption, INT_PTR answer);
    // Shows a window of the setup's own (a progress dialog), when windows
    // may be shown.
    void Show(HWND window, const char* what);

    // Announces an effect of another kind, described by the pieces ("start
    // (process, awaited): <command line>"). True when the caller is to carry
    // it out; a withheld restart counts as still due. A dry run reports the
    // effect and ends the program here.
    bool Act(EffectKind kind, Pieces what);
    // The program started last has ended: its exit code is logged and kept.
    void Awaited(HANDLE process);
    // The program just announced could not be started (the last error says
    // why): logged. False, for `return Effects().NotStarted();`.
    bool NotStarted();

    // What the run has come to. The first outcome set stands.
    void SetOutcome(RunOutcome outcome);
    // The exit code of the program awaited last becomes the run's.
    void UseProgramExitCode();
    void SetRestart(RestartState state);
    // What became of the Java installer, for the log's last line.
    RunSummary& Summary() { return m_summary; }
    // Logs the exit code and the summary and closes the log; returns the
    // exit code.
    unsigned long Finish();
    // Ends the process at once, with the fatal-error code and a last log line
    // saying why: for failures nothing can handle (memory exhausted, a range
    // error of the library). Allocates nothing and shows nothing: the C
    // runtime's abort() would wait on a box of its own in a program without
    // a console, and end with a code of no meaning to a deployment tool.
    [[noreturn]] void AbnormalEnd(const char* why) noexcept;

private:
    struct Held {
        std::string line;  // a stamped note, or empty for a box
        bool debug;
        std::string text, caption;
        UINT type;
    };
    void Emit(const std::string& event, bool utf8 = false);
    int ShowLocalBox(const std::string& utf8Text, const std::string& utf8Caption,
                     const std::string& english, const char* englishCaption, UINT type);
    void Output(const std::string& line, bool utf8 = false);
    int ShowBox(bool show, const std::string& text, const std::string& caption, UINT type,
                const char* kind, const char* logText = nullptr);

    RunMode m_mode = RunMode::Normal;
    bool m_bHolding = false;
    std::vector<Held> m_arrHeld;
    HANDLE m_hLog = nullptr;
    HANDLE m_hConsole = nullptr;
    bool m_bConsoleIsTerminal = false;
    RunEnd m_end;
    RunSummary m_summary;
    DWORD m_dwLastExitCode = 0;
};

extern CEffects g_effects;

// The engine of the process.
inline CEffects& Effects()
{
    return g_effects;
}

