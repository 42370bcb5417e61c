#include "app/Effects.h"

#include "app/SetupApp.h"
#include "framework/Dialog.h"
#include "framework/DelayLoad.h"
#include "framework/HeldPath.h"
#include "process/WindowWatcher.h"
#include "ui/UiText.h"

CEffects g_effects;

namespace {

std::string Joined(Pieces pieces)
{
    std::string text;
    for (const char* piece : pieces)
        text += piece;
    return text;
}

const char* AnswerName(INT_PTR answer)
{
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    default:
        return "another button";
    }
}

void WriteAll(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Text of the ANSI code page in UTF-8, so that a log reads the same in any
// viewer; false where the system cannot convert (Windows 95 knows no UTF-8).
bool ToUtf8(const std::string& ansi, std::string& utf8)
{
    const int length = static_cast<int>(ansi.size());
    const int wideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
    if (MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), wideLength) != wideLength)
        return false;
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0)
        return false;
    utf8.assign(static_cast<size_t>(n), '\0');
    return WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], n, nullptr,
                               nullptr) == n;
}

// Where a dry run's report goes: the standard output the setup was given
// (a file or a pipe), else the console of the command prompt that started
// it. AttachConsole is missing before Windows XP.
HANDLE ReportOutput()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE)
        return out;
    typedef BOOL(WINAPI * AttachFn)(DWORD);
    AttachFn attach = reinterpret_cast<AttachFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "AttachConsole")));
    const DWORD parentProcess = static_cast<DWORD>(-1);  // ATTACH_PARENT_PROCESS
    if (!attach || !attach(parentProcess))
        return nullptr;
    out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    return out == INVALID_HANDLE_VALUE ? nullptr : out;
}

}  // namespace

CEffects::~CEffects()
{
    if (m_hLog)
        CloseHandle(m_hLog);
}

void CEffects::Hold()
{
    m_bHolding = true;
    m_arrHeld.clear();
}

void CEffects::Begin(const std::string& logPath, RunMode mode)
{
    m_mode = mode;
    if (m_hLog)
        CloseHandle(m_hLog);
    m_hLog = nullptr;
    if (!logPath.empty()) {
        // Never through a link anywhere in its path, nor a file of several
        // names: the one-file starter refuses the same log the same way.
        std::vector<wchar_t> wide(logPath.size() + 1);
        MultiByteToWideChar(CP_ACP, 0, logPath.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
        LogRefusal refused;
        size_t reached;
        HANDLE log = OpenLogForAppend(wide.data(), refused, reached);
        if (log != INVALID_HANDLE_VALUE) {
            // The byte-order mark tells viewers the encoding; a file that
            // has lines already keeps the form it has.
            std::string probe;
            if (GetFileSize(log, nullptr) == 0 && ToUtf8("a", probe))
                WriteAll(log, "\xEF\xBB\xBF");
            SetFilePointer(log, 0, nullptr, FILE_END);
            m_hLog = log;
        }
    }
    if (mode == RunMode::DryRun && !m_hConsole) {
        m_hConsole = ReportOutput();
        DWORD consoleMode = 0;
        m_bConsoleIsTerminal = m_hConsole && GetConsoleMode(m_hConsole, &consoleMode);
        // The prompt of the command interpreter may stand on the line already.
        if (m_bConsoleIsTerminal)
            WriteAll(m_hConsole, "\r\n");
    }
    m_bHolding = false;
    std::vector<Held> held;
    held.swap(m_arrHeld);
    for (const Held& h : held) {
        if (!h.line.empty())
            Output(h.line);
        else
            ShowBox(true, h.text, h.caption, h.type, h.debug ? "debug box" : "message box");
    }
}

void CEffects::Note(Pieces event)
{
    Emit(Joined(event));
}

void CEffects::Emit(const std::string& event, bool utf8)
{
    if (!m_bHolding && !m_hLog && !m_hConsole)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::string line = LogTimeStamp(LogTime{now.wYear, now.wMonth, now.wDay, now.wHour,
                                                  now.wMinute, now.wSecond, now.wMilliseconds}) +
                             "  " + LogLineText(event, utf8 ? CP_UTF8 : GetACP());
    if (m_bHolding)
        m_arrHeld.push_back(Held{line, false, std::string(), std::string(), 0});
    else
        Output(line, utf8);
}

void CEffects::Output(const std::string& line, bool utf8)
{
    if (m_hLog) {
        std::string bytes;
        if (utf8)
            bytes = line;
        else if (!ToUtf8(line, bytes))
            bytes = line;
        WriteAll(m_hLog, bytes + "\r\n");
    }
    if (m_hConsole) {
        // The report leaves the time stamp (and the two blanks after it) out.
        std::string text = line.substr(25) + "\r\n";
        // A console shows the OEM code page; a file or a pipe gets what the
        // log holds (UTF-8 where the system has it), so both read the same.
        std::string converted;
        WideText wide;
        if (utf8 && m_bConsoleIsTerminal && WideFromUtf8(text, wide)) {
            const int n = WideCharToMultiByte(CP_OEMCP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                              nullptr, 0, nullptr, nullptr);
            converted.assign(static_cast<size_t>(n > 0 ? n : 0), '\0');
            if (n > 0)
                WideCharToMultiByte(CP_OEMCP, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    &converted[0], n, nullptr, nullptr);
            text = converted;
        } else if (!utf8 && m_bConsoleIsTerminal) {
            CharToOemBuffA(text.c_str(), &text[0], static_cast<DWORD>(text.size()));
        } else if (!utf8 && ToUtf8(text, converted)) {
            text = converted;
        }
        WriteAll(m_hConsole, text);
    }
}

int CEffects::ShowBox(bool show, const std::string& text, const std::string& caption, UINT type,
                      const char* kind, const char* logText)
{
    // Until the mode is known, boxes without a choice wait: their answer is
    // known already.
    if (m_bHolding && show && (type & MB_TYPEMASK) == MB_OK) {
        m_arrHeld.push_back(Held{std::string(), *kind == 'd', text, caption, type});
        return IDOK;
    }
    const bool shown = show && DecideEffect(m_mode, EffectKind::Window) == Verdict::Perform;
    const int answer = shown ? MessageBoxA(nullptr, text.c_str(), caption.c_str(), type) : IDOK;
    // A box holds entries, one to a line: a secret value runs to its line end.
    Note({kind, " \"", MaskSecrets(caption, SecretEnd::Line, GetACP()).c_str(),
          shown || !show ? "\": " : "\" (not shown): ",
          MaskSecrets(logText ? logText : text, SecretEnd::Line, GetACP()).c_str(),
          show ? " -> " : "", show ? AnswerName(answer) : ""});
    return answer;
}

int CEffects::Box(const std::string& text, const char* caption, UINT type)
{
    return ShowBox(true, text, caption, type, "message box");
}

int CEffects::Say(const Message& text, MessageId caption, UINT type)
{
    const std::string english = EnglishText(text);
    // Boxes before the settings are known are English: no language is chosen.
    if (!RunLocalized() || m_bHolding)
        return Box(english, MessageOf(caption).english, type);
    return ShowLocalBox(RunTextUtf8(text), RunTextUtf8({caption, {}}), english,
                        MessageOf(caption).english, type);
}

int CEffects::Say(const std::string& systemText, MessageId caption, UINT type)
{
    if (!RunLocalized() || m_bHolding)
        return Box(systemText, MessageOf(caption).english, type);
    return ShowLocalBox(Utf8FromAnsi(systemText), RunTextUtf8({caption, {}}), systemText,
                        MessageOf(caption).english, type);
}

int CEffects::ShowLocalBox(const std::string& utf8Text, const std::string& utf8Caption,
                           const std::string& english, const char* englishCaption, UINT type)
{
    const bool shown = DecideEffect(m_mode, EffectKind::Window) == Verdict::Perform;
    WideText wideText, wideCaption;
    if (ReadsWideForms() && WideFromUtf8(utf8Text, wideText) &&
        WideFromUtf8(utf8Caption, wideCaption)) {
        int answer = IDOK;
        if (shown) {
            SetLastError(0);
            answer = DelayMessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), type);
            if (!answer && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED)
                return Box(english, englishCaption, type);
        }
        // The log is UTF-8 here: it holds the text as the box shows it.
        Emit(Joined({"message box \"", MaskSecrets(utf8Caption, SecretEnd::Line, CP_UTF8).c_str(),
                     shown ? "\": " : "\" (not shown): ",
                     MaskSecrets(utf8Text, SecretEnd::Line, CP_UTF8).c_str(), " -> ",
                     AnswerName(answer)}),
             true);
        return answer;
    }
    // Windows 95 to Me: the code page's form of the text, else the English,
    // never question marks.
    std::string ansiText, ansiCaption;
    if (!AnsiFromUtf8(utf8Text, ansiText) || !AnsiFromUtf8(utf8Caption, ansiCaption)) {
        ansiText = english;
        ansiCaption = englishCaption;
    }
    return Box(ansiText, ansiCaption.c_str(), type);
}

void CEffects::DebugBox(bool debug, const std::string& caption, const std::string& text, UINT type,
                        const char* logText)
{
    ShowBox(debug, text, caption, type, "debug box", logText);
}

INT_PTR CEffects::Modal(CDialog& dialog, const char* caption, INT_PTR answer)
{
    const bool shown = DecideEffect(m_mode, EffectKind::Window) == Verdict::Perform;
    if (shown)
        answer = dialog.DoModal();
    Note({"dialog \"", caption, shown ? "\" -> " : "\" (not shown) -> ", AnswerName(answer)});
    return answer;
}

void CEffects::Show(HWND window, const char* what)
{
    const bool shown = DecideEffect(m_mode, EffectKind::Window) == Verdict::Perform;
    if (shown)
        ShowWindow(window, SW_SHOW);
    Note({what, shown ? "" : " (not shown)"});
}

bool CEffects::Act(EffectKind kind, Pieces what)
{
    if (kind == EffectKind::Start)
        m_dwLastExitCode = 0;
    const std::string text = Joined(what);
    switch (DecideEffect(m_mode, kind)) {
    case Verdict::Perform:
        Emit(text);
        return true;
    case Verdict::Withhold:
        Note({text.c_str(), " (withheld in unattended mode)"});
        if (kind == EffectKind::Restart)
            SetRestart(RestartState::Required);
        return false;
    case Verdict::EndRun:
        break;
    }
    Note({"dry run stops before: ", text.c_str()});
    // Nothing was started, so the watcher has nothing to watch.
    StopWatcherThread();
    ExitProcess(static_cast<UINT>(Finish()));
}

void CEffects::Awaited(HANDLE process)
{
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code))
        code = 0;
    m_dwLastExitCode = code;
    Note({"program ended with exit code ", NumberText(code).c_str()});
}

bool CEffects::NotStarted()
{
    const DWORD error = GetLastError();
    std::string text = SystemErrorText(error);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    Note({"not started (error ", NumberText(error).c_str(), "): ", text.c_str()});
    return false;
}

void CEffects::SetOutcome(RunOutcome outcome)
{
    if (m_end.outcome == RunOutcome::Success)
        m_end.outcome = outcome;
}

void CEffects::UseProgramExitCode()
{
    m_end.programAwaited = true;
    m_end.programExitCode = m_dwLastExitCode;
}

void CEffects::SetRestart(RestartState state)
{
    if (state > m_end.restart)
        m_end.restart = state;
}

unsigned long CEffects::Finish()
{
    const unsigned long code = FinalExitCode(m_end);
    if (m_bHolding)
        Begin(std::string(), m_mode);
    Note({"exit code ", NumberText(static_cast<long long>(code)).c_str()});
    Note({SummaryText(m_summary, code).c_str()});
    if (m_hLog)
        CloseHandle(m_hLog);
    m_hLog = nullptr;
    return code;
}

void CEffects::AbnormalEnd(const char* why) noexcept
{
    const UINT code = static_cast<UINT>(RunOutcome::FatalError);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[160];
    const int n = wsprintfA(line, "%04u-%02u-%02u %02u:%02u:%02u.%03u  abnormal end: %s; exit code %u\r\n",
                            now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                            now.wMilliseconds, why, code);
    DWORD written = 0;
    if (m_hLog && n > 0)
        WriteFile(m_hLog, line, static_cast<DWORD>(n), &written, nullptr);
    if (m_hConsole && n > 25)
        WriteFile(m_hConsole, line + 25, static_cast<DWORD>(n - 25), &written, nullptr);
    // No destructor, no library clean-up and no other thread runs on: the
    // state they would work on is not to be trusted any more.
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);
}
