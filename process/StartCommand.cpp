/*
 * Starts programs either directly with CreateProcess or through the shell, and can wait for them
 * to end. ChooseStartWay picks the way for StartCommand, while ShellOpenAndWait uses the shell on
 * every system. Each start is announced to Effects() beforehand, and a process that was waited for
 * is handed to it afterwards. A failed start returns what NotStarted() gives; true means that the
 * program was started, not that it succeeded.
 */
#include "app/SetupApp.h"

#include "app/Effects.h"
#include "framework/DelayLoad.h"
#include "framework/Handles.h"
#include "process/StartRules.h"
#include "process/WindowWatcher.h"

#include <vector>

namespace {

// Opens file through the shell; the started process, when the shell names
// one, goes to process. The shell reports no failure of its own ("File not
// found" would wait for a person): the callers decide what a failed start means.
bool ShellStart(const std::string& file, const std::string& parameters, int show, CHandle& process)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // SEE_MASK_NOCLOSEPROCESS makes the shell hand over a process handle, which the caller must
    // close. Without it there would be nothing to wait for.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = show;
    if (!DelayShellExecuteEx(&info))
        return false;
    // The handle can be null even after success, for example when a running program takes over the
    // document. Callers therefore test IsValid before they wait.
    process.Attach(info.hProcess);
    return true;
}

}  // namespace

namespace {

void StartWatching()
{
    StartWatcherThread();
    Effects().Note({"window watcher started"});
}

}  // namespace

bool CSetupApp::StartCommand(const std::string& command, const std::string& parameters, bool wait,
                             bool preferShell, bool hidden, bool watch)
{
    DebugBox("starting command:", command);
    DebugBox("with parameters:", parameters);

    const int showState = hidden ? SW_HIDE : SW_SHOWDEFAULT;
    CHandle process;
    if (ChooseStartWay(DetectWindowsVersion(), preferShell) == StartWay::Shell) {
        const std::string shellParameters = TrimLeadingWhitespace(parameters);
        Effects().Act(EffectKind::Start,
                      {StartDescription(true, wait, hidden, command, shellParameters).c_str()});
        // The watcher starts before the program on both ways, so that it does not miss a window
        // that opens at once.
        if (watch)
            StartWatching();
        if (!ShellStart(command, shellParameters, showState, process))
            return Effects().NotStarted();
    } else {
        const std::string line = ProcessCommandLine(command, parameters);
        Effects().Act(EffectKind::Start, {StartDescription(false, wait, hidden, line, "").c_str()});
        if (watch)
            StartWatching();
        // CreateProcessA takes a command line it may write to, so it gets a copy with its own
        // terminating null instead of line.c_str().
        std::vector<char> writable(line.begin(), line.end());
        writable.push_back('\0');
        // A console started this way carries the command text as its title,
        // which is what the window watcher recognises.
        std::vector<char> title(command.begin(), command.end());
        title.push_back('\0');
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        startup.lpTitle = title.data();
        // Without this flag wShowWindow is ignored and hidden would have no effect.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showState);
        PROCESS_INFORMATION created = {};
        // With no application name given, the program is read from the start of the command line,
        // which is why ProcessCommandLine quotes a path with blanks. An empty m_strCurrentDir
        // becomes null, and the program then inherits this process's current directory.
        if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, TRUE,
                            CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr,
                            m_strCurrentDir.empty() ? nullptr : m_strCurrentDir.c_str(), &startup,
                            &created))
            return Effects().NotStarted();
        // The thread handle is not needed and would leak; the process handle passes to process.
        CloseHandle(created.hThread);
        process.Attach(created.hProcess);
    }
    // There is no time limit: a program that never ends holds the setup here.
    if (wait && process.IsValid()) {
        WaitForSingleObject(process.Get(), INFINITE);
        Effects().Awaited(process.Get());
    }
    return true;
}

// Passes the parameters on as they come; trimming a leading blank is left to the caller.
bool ShellOpenAndWait(const std::string& file, const std::string& parameters)
{
    Effects().Act(EffectKind::Start,
                  {StartDescription(true, true, false, file, parameters).c_str()});
    CHandle process;
    if (!ShellStart(file, parameters, SW_SHOWNORMAL, process))
        return Effects().NotStarted();
    if (process.IsValid()) {
        WaitForSingleObject(process.Get(), INFINITE);
        Effects().Awaited(process.Get());
    }
    return true;
}
