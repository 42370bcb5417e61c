/*
 * Runs a program from a temporary folder under Wine and collects what a test can check: its
 * dialogs, the programs it started, its output and its exit code. Medium builds the folder;
 * RunMedium starts the program in a job, while a UiDriver thread finds and answers dialogs, and
 * then reads the log of the fake programs into a RunResult. RegistryStage and PlacedFake change
 * the prefix and undo it in their destructors, so they must outlive the run that needs them.
 * Folder links are made and removed by Linux tools whose end cannot be awaited, so their effect is
 * polled. Many of the waits are multiplied by Patience().
 */
#include "tests/harness/Harness.h"

#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace harness {

// The factor that stretches waits on slow machines, from HARNESS_PATIENCE. It is read once, at the
// first call, so later changes to the variable have no effect. The result stays within 1 to 20:
// "3" gives 3, "50" gives 20, and "abc" parses as 0 and gives 1.
DWORD Patience()
{
    static const DWORD factor = [] {
        char buf[16] = {};
        const DWORD n = GetEnvironmentVariableA("HARNESS_PATIENCE", buf, sizeof buf);
        // n is 0 when the variable is unset, and the size needed when the buffer is too small;
        // both cases fall back to 1.
        const unsigned long f = n && n < sizeof buf ? std::strtoul(buf, nullptr, 10) : 1;
        return static_cast<DWORD>(f < 1 ? 1 : f > 20 ? 20 : f);
    }();
    return factor;
}

namespace {

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which bytes such as 0xAE have in
    // a signed char.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Asks for the length first and then for the text. A failure or a timeout gives an empty string,
// the same as a window without text; UiDriver::Handle takes an empty caption as a reason to read
// again.
std::string WindowText(HWND hwnd)
{
    // WM_GETTEXT crosses processes; a hung window must not stop the driver.
    const UINT wait = 1000 * Patience();
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, wait, &len))
        return std::string();
    std::vector<char> buf(len + 2);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                             SMTO_ABORTIFHUNG, wait, &got))
        return std::string();
    // The window may change its text between the two messages; the smaller count keeps the result
    // within both what was announced and what was received.
    return std::string(buf.data(), std::min<size_t>(got, len));
}

// The same reading through the wide calls, for text the ANSI code page cannot hold. A null window
// gives an empty string, so Read can pass the result of GetDlgItem unchecked.
std::string WindowTextUtf8(HWND hwnd)
{
    const UINT wait = 1000 * Patience();
    DWORD_PTR len = 0;
    if (!hwnd || !SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, wait, &len))
        return std::string();
    std::vector<wchar_t> buf(len + 2);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                             SMTO_ABORTIFHUNG, wait, &got))
        return std::string();
    const int n = static_cast<int>(std::min<size_t>(got, len));
    // The first call only measures and the second fills. Both are given the length n, so no
    // terminating zero is counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, buf.data(), n, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, buf.data(), n, &text[0], size, nullptr, nullptr);
    return text;
}

std::string ClassName(HWND hwnd)
{
    char buf[256] = {};
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

// Turns a button's caption into what the user sees: "&OK" becomes "OK", and "Save && Exit" becomes
// "Save & Exit", because the first of two ampersands is kept and the second, followed by another
// character, is dropped. One at the very end stays.
std::string StripAmpersand(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&')
            continue;
        out += s[i];
    }
    return out;
}

// Creates the folders above a file, not the last part of the path: "C:\a\b\f.txt" gives C:\a and
// C:\a\b. The search begins at index 3, behind "C:\". Folders that exist already make the call
// fail harmlessly, so no result is checked.
void CreateFolders(const std::string& path)
{
    // Every prefix ending before a backslash, beyond the drive.
    for (size_t p = path.find('\\', 3); p != std::string::npos; p = path.find('\\', p + 1))
        CreateDirectoryA(path.substr(0, p).c_str(), nullptr);
}

// Wide calls in the extended form: tests build folders beyond MAX_PATH,
// which the ANSI calls cannot reach.
void DeleteTreeW(const std::wstring& dir)
{
    WIN32_FIND_DATAW fd;
    // The pattern and the names below are simply appended, so dir must end in a backslash.
    HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring full = dir + name;
            // This test must come before the one for folders: a link to a folder carries both
            // flags, and going into it would empty the folder behind it. The first four
            // characters, the "\\?\" prefix, are cut off for RemoveLink, which takes a plain path.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A link goes, never what it points to (Wine's own removal
                // would remove the folder it points to).
                RemoveLink(std::string(full.begin() + 4, full.end()));
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTreeW(full + L"\\");
            } else {
                // A read-only file cannot be deleted, so its attributes are reset first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    // Works only on an empty folder: when something inside could not be deleted, the folders above
    // it stay too, without an error.
    RemoveDirectoryW(dir.c_str());
}

void DeleteTree(const std::string& dir)
{
    // The prefix lifts the length limit but also switches off the usual tidying of paths. dir must
    // therefore be a full path, written with backslashes and ending in one.
    DeleteTreeW(L"\\\\?\\" + std::wstring(dir.begin(), dir.end()));
}

// Registry key paths are "Software\\..." below a root.
const char* RootName(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? "HKLM" : root == HKEY_CURRENT_USER ? "HKCU" : "HK?";
}

// What CollectChild gathers from one dialog. The text of a standard message box is kept apart from
// other texts, and hasMessageText tells an empty message from none at all.
struct ChildInfo {
    std::vector<std::pair<HWND, std::string>> buttons;
    std::vector<std::string> texts;
    std::string messageText;
    bool hasMessageText = false;
};

// Returns TRUE on every path, since FALSE would end the enumeration and lose the remaining
// controls. Hidden controls are left out, as a user would not see them.
BOOL CALLBACK CollectChild(HWND child, LPARAM lp)
{
    auto* info = reinterpret_cast<ChildInfo*>(lp);
    if (!IsWindowVisible(child))
        return TRUE;
    std::string cls = Lower(ClassName(child));
    // A picture's "text" is its resource name, nothing a user reads.
    const LONG type = GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK;
    // The type bits mean a picture only for static controls; in other classes the same bits have
    // other meanings, so the class is tested with them.
    if (cls == "static" && (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE))
        return TRUE;
    std::string text = WindowText(child);
    // A standard message box gives its text control the identifier 0xFFFF. This is tested first,
    // so that the message does not land among the ordinary texts.
    if (GetDlgCtrlID(child) == 0xFFFF && cls == "static") {
        info->messageText = text;
        info->hasMessageText = true;
    } else if (cls == "button") {
        // The low four bits hold the kind of button. Only push buttons can be pressed by a rule;
        // check boxes, radio buttons and group frames count as text.
        LONG style = GetWindowLongA(child, GWL_STYLE) & 0x0F;
        if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON)
            info->buttons.emplace_back(child, StripAmpersand(text));
        else if (!text.empty())
            info->texts.push_back(text);
    } else if ((cls == "static" || cls == "edit") && !text.empty()) {
        info->texts.push_back(text);
    }
    return TRUE;
}

// Finds dialogs of other processes, records them once, answers them.
class UiDriver {
public:
    explicit UiDriver(const std::vector<Rule>& rules) : m_rules(rules)
    {
        // The thread begins to use the members at once. It is started in the constructor's body,
        // after all of them have been initialised.
        m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    }
    // Ends the thread also when RunMedium throws, for instance because the program could not be
    // started; otherwise it would go on using a destroyed object.
    ~UiDriver() { Stop(); }

    // Waits for the thread before it reads m_dialogs, which is why the list needs no lock. A
    // second call finds no thread and just returns the list again, so the destructor may follow an
    // explicit Stop.
    std::vector<Dialog> Stop()
    {
        if (m_thread) {
            m_stop = true;
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
            m_thread = nullptr;
        }
        return m_dialogs;
    }

private:
    struct Seen {
        // An index and not a pointer, because m_dialogs moves its elements when it grows.
        size_t index;
        DWORD firstAnswer;
        // Counts the calls of Answer for this window; it decides both the next kind of answer and
        // when it is due.
        int attempts;
    };

    static DWORD WINAPI ThreadProc(LPVOID p)
    {
        static_cast<UiDriver*>(p)->Loop();
        return 0;
    }

    static BOOL CALLBACK FindDialogs(HWND hwnd, LPARAM lp)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        // "#32770" is the window class of standard dialogs. The test's own windows are left out,
        // but those of every other process count, whether or not this run started it; runs that
        // share a desktop must therefore not overlap.
        if (pid != GetCurrentProcessId() && IsWindowVisible(hwnd) && ClassName(hwnd) == "#32770")
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
        return TRUE;
    }

    void Loop()
    {
        while (!m_stop) {
            std::vector<HWND> found;
            EnumWindows(FindDialogs, reinterpret_cast<LPARAM>(&found));
            // Forgets windows that are gone. Windows may give the same handle to a later dialog,
            // which would otherwise pass for one already answered.
            for (auto it = m_seen.begin(); it != m_seen.end();)
                it = IsWindow(it->first) ? std::next(it) : m_seen.erase(it);
            for (HWND hwnd : found)
                Handle(hwnd);
            Sleep(20);
        }
    }

    void Handle(HWND hwnd)
    {
        auto it = m_seen.find(hwnd);
        if (it == m_seen.end()) {
            Sleep(50);  // let the dialog finish drawing its controls
            // The dialog may have closed during the pause; it is then not recorded at all.
            if (!IsWindow(hwnd))
                return;
            Dialog d = Read(hwnd);
            if (d.caption.empty()) {
                // A program that took seconds to start counts as hung until it
                // pumps messages again, and every read fails at once: wait for
                // its message loop (not "abort if hung"), then read again.
                DWORD_PTR ignored = 0;
                SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000 * Patience(), &ignored);
                if (IsWindow(hwnd))
                    d = Read(hwnd);
            }
            m_dialogs.push_back(d);
            // The record has just been appended, so its index is the size less one. Every window
            // gets one record, however often it is answered later.
            it = m_seen.emplace(hwnd, Seen{m_dialogs.size() - 1, GetTickCount(), 0}).first;
            Answer(hwnd, it->second);
            return;
        }
        // Still there: escalate every two seconds so that nothing hangs.
        if (GetTickCount() - it->second.firstAnswer > 2000u * Patience() * it->second.attempts) {
            // With a patience of 1, the second attempt comes two seconds after the first answer
            // and the third after four, as attempts grows with each. A dialog that a rule left
            // open on purpose is not touched again.
            if (m_dialogs[it->second.index].answer != "left")
                Answer(hwnd, it->second);
        }
    }

    Dialog Read(HWND hwnd)
    {
        Dialog d;
        d.caption = WindowText(hwnd);
        d.captionUtf8 = WindowTextUtf8(hwnd);
        ChildInfo info;
        EnumChildWindows(hwnd, CollectChild, reinterpret_cast<LPARAM>(&info));
        // For a standard message box only the message counts. Any other dialog gives all its
        // visible texts, joined by line breaks in the order of enumeration.
        if (info.hasMessageText) {
            d.text = info.messageText;
            d.textUtf8 = WindowTextUtf8(GetDlgItem(hwnd, 0xFFFF));
        } else {
            for (size_t i = 0; i < info.texts.size(); ++i)
                d.text += (i ? "\n" : "") + info.texts[i];
        }
        for (const auto& b : info.buttons)
            d.buttons.push_back(b.second);
        // The owner's caption is read now, while the dialog is open; once the program has ended
        // there is nothing left to ask.
        if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
            d.ownerless = false;
            d.owner = WindowText(owner);
        }
        return d;
    }

    // Presses the push button with this label, ignoring case and the ampersand. The result says
    // only that the button was found: the command is posted, not sent, so the driver does not wait
    // for the program to act on it.
    bool Press(HWND hwnd, const std::string& label)
    {
        ChildInfo info;
        EnumChildWindows(hwnd, CollectChild, reinterpret_cast<LPARAM>(&info));
        for (const auto& b : info.buttons) {
            if (Lower(b.second) == Lower(label)) {
                PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b.first), BN_CLICKED),
                             reinterpret_cast<LPARAM>(b.first));
                return true;
            }
        }
        return false;
    }

    void Answer(HWND hwnd, Seen& seen)
    {
        Dialog& d = m_dialogs[seen.index];
        // The first call sees 0 and may follow a rule; later calls for the same window only cancel
        // or close.
        const int attempt = seen.attempts++;
        if (attempt == 0) {
            // The first rule whose caption occurs anywhere in the dialog's caption decides, so the
            // order of the rules matters and a rule with an empty caption fits every dialog.
            for (const Rule& r : m_rules) {
                if (d.caption.find(r.caption) == std::string::npos)
                    continue;
                if (r.action == "leave") {
                    d.answer = "left";
                    return;
                }
                if (r.action == "close") {
                    PostMessageA(hwnd, WM_CLOSE, 0, 0);
                    d.answer = "closed";
                    return;
                }
                if (r.action == "escape") {
                    // Keys go to the focused control; the dialog's loop turns Escape into Cancel.
                    GUITHREADINFO info = {};
                    info.cbSize = sizeof info;
                    // When the call fails, hwndFocus stays null from the initialisation and the
                    // key goes to the dialog itself.
                    GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
                    PostMessageA(info.hwndFocus ? info.hwndFocus : hwnd, WM_KEYDOWN, VK_ESCAPE,
                                 0x00010001);
                    d.answer = "pressed Escape";
                    return;
                }
                if (r.action == "quit") {
                    // Ends the thread's message loop without any button or close message reaching
                    // the dialog.
                    PostThreadMessageA(GetWindowThreadProcessId(hwnd, nullptr), WM_QUIT, 0, 0);
                    d.answer = "sent a quit message to its thread";
                    return;
                }
                if (r.action == "syscommand") {
                    // Base 0 takes decimal and hexadecimal text alike: "0xF060" gives 61536. The
                    // text must be a number, since stoul throws otherwise.
                    PostMessageA(hwnd, WM_SYSCOMMAND, std::stoul(r.press, nullptr, 0), 0);
                    d.answer = "chose system command " + r.press;
                    return;
                }
                if (Press(hwnd, r.press)) {
                    d.answer = "pressed " + r.press;
                    return;
                }
                break;  // the button asked for is missing: fall back to OK
            }
            // The default for dialogs without a rule, and for those whose rule names a button that
            // is not there.
            if (Press(hwnd, "OK")) {
                d.answer = "pressed OK";
                return;
            }
        }
        // Nothing matched, or the dialog is still there: cancel, then close.
        if (attempt <= 1) {
            // Reached on the first attempt when there is no OK button, and on the second for a
            // dialog that did not go away. From the third attempt on, it is closed instead.
            PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            // The answers add up, so the report shows how stubborn a dialog was: "pressed OK, then
            // cancelled, then closed".
            d.answer += d.answer.empty() ? "cancelled" : ", then cancelled";
        } else {
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
            d.answer += ", then closed";
        }
    }

    std::vector<Rule> m_rules;
    std::vector<Dialog> m_dialogs;
    // While the thread runs, it alone touches this map and m_dialogs.
    std::map<HWND, Seen> m_seen;
    // Set by Stop and read by the loop in the other thread, hence atomic.
    std::atomic<bool> m_stop{false};
    HANDLE m_thread = nullptr;
};

// Builds the environment for the new program: the test's own, changed by the overrides. An
// override with an empty value removes the variable. Names are compared in upper case, because
// Windows does not tell "Path" from "PATH", but the entries keep their own spelling.
std::string BuildEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides)
{
    // The map also sorts the entries by upper-case name, the order Windows expects in an
    // environment block.
    std::map<std::string, std::string> byUpper;  // upper-case name -> "NAME=VALUE"
    if (char* env = GetEnvironmentStringsA()) {
        for (const char* p = env; *p; p += std::strlen(p) + 1) {
            std::string entry = p;
            // Searches from the second character, because Windows keeps entries whose names begin
            // with "=", such as "=C:=C:\dir"; the name there is "=C:".
            std::string::size_type eq = entry.find('=', 1);
            if (eq == std::string::npos)
                continue;
            std::string name = entry.substr(0, eq);
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            byUpper[name] = entry;
        }
        FreeEnvironmentStringsA(env);
    }
    for (const auto& o : overrides) {
        std::string name = o.first;
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        if (o.second.empty())
            byUpper.erase(name);
        else
            byUpper[name] = o.first + "=" + o.second;
    }
    std::string block;
    for (const auto& e : byUpper) {
        // Each entry ends in a zero and one more zero ends the block: A=1 and B=2 give
        // "A=1\0B=2\0\0".
        block += e.second;
        block += '\0';
    }
    block += '\0';
    return block;
}

}  // namespace

// Removes a folder, a link to one, or a link that leads nowhere. A link is removed by itself and
// the folder behind it stays untouched.
void RemoveFolder(const std::string& dir)
{
    std::string path = dir;
    // The attributes are asked for without the final backslash, so that they are those of the name
    // itself.
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Nothing, or a link whose folder is gone (Wine follows it).
        RunLinuxTool("rm", {"-f", path});
        return;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveLink(path);
        return;
    }
    // Passes dir as it came and not the shortened path: DeleteTree needs the final backslash, so a
    // real folder must be given with it.
    DeleteTree(dir);
}

// Turns a security descriptor written as text into its bytes, or into an empty vector when the
// text is not valid.
std::vector<unsigned char> DescriptorOfText(const std::string& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ULONG size = 0;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, &size))
        return {};
    const auto* bytes = static_cast<const unsigned char*>(descriptor);
    // The conversion yields a self-relative descriptor, one connected block without outside
    // pointers, so copying its bytes copies all of it. The block itself must be given back with
    // LocalFree.
    std::vector<unsigned char> result(bytes, bytes + size);
    LocalFree(descriptor);
    return result;
}

namespace {

// Waits until the attributes of path have the flags asked for (or, with
// none, until it is gone), for 30 seconds at most (a busy machine): a Linux
// program started from Wine cannot be waited for.
bool AwaitAttributes(const std::string& path, DWORD flags)
{
    // 1200 rounds of 25 milliseconds make the 30 seconds; Patience() does not stretch them.
    for (int i = 0; i < 1200; ++i) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set and would pass the test for any flags, so it
        // is ruled out first.
        if (flags ? attributes != INVALID_FILE_ATTRIBUTES && (attributes & flags) == flags
                  : attributes == INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(25);
    }
    return false;
}

}  // namespace

void RemoveLink(const std::string& path)
{
    // Waits only when the tool could be started. Whether the link is really gone is not reported;
    // a caller that must know has to look.
    if (RunLinuxTool("rm", {"-f", path}))
        AwaitAttributes(path, 0);
}

namespace {

std::string UnixName(const std::string& path)
{
    typedef char*(CDECL * UnixNameFn)(LPCWSTR);
    // Wine's kernel32 exports this function and a real Windows does not; there the pointer is null
    // and every name comes out empty. The lookup is done once.
    static const auto unixName = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(Widen(path).c_str()) : nullptr;
    if (!name)
        return std::string();
    std::string result = name;
    // The returned text comes from the process heap and belongs to the caller, so it is copied and
    // freed here.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

}  // namespace

std::string UnixPath(const std::string& path)
{
    return UnixName(path);
}

// Starts a program from /usr/bin. True means only that it was started, not that it succeeded, so
// callers poll for the effect with AwaitAttributes.
bool RunLinuxTool(const std::string& tool, const std::vector<std::string>& args)
{
    // The Linux program runs natively, with its words split as Windows does;
    // options pass as they are, paths as Linux names them.
    std::string command = tool;
    for (const std::string& arg : args) {
        // A path has to be translated; one that has no Linux name ends the attempt before anything
        // is started.
        const std::string word = arg.compare(0, 1, "-") == 0 ? arg : UnixName(arg);
        if (word.empty())
            return false;
        // The quotes keep a path with blanks together as one argument.
        command += " \"" + word + "\"";
    }
    const std::string program = "Z:\\usr\\bin\\" + tool;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    if (!CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &created))
        return false;
    // Wine can neither wait for a Linux program nor pass its exit code
    // back: the caller looks for what it did.
    CloseHandle(created.hThread);
    CloseHandle(created.hProcess);
    return true;
}

bool MakeFolderLink(const std::string& link, const std::string& target)
{
    // -s makes a symbolic link, -f replaces an existing one, and -n treats an existing link to a
    // folder as a link and does not put the new one inside that folder. Waiting for both flags
    // ensures that Wine already sees a link and the folder behind it.
    return RunLinuxTool("ln", {"-sfn", target, link}) &&
           AwaitAttributes(link, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY);
}

// A missing file gives an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the file operations Windows keeps for the next restart as plain text to search in. The
// zeros that end the strings of the list become line breaks.
std::string PendingRestartOperations()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::string();
    DWORD size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    // One character more than the data needs, so that &value[0] is valid even when there is no
    // data.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&value[0]), &size);
    RegCloseKey(key);
    std::string text;
    // Characters beyond ASCII become "?", so a test can look only for the ASCII parts of a path.
    for (wchar_t ch : value)
        text += ch ? static_cast<char>(ch < 128 ? ch : '?') : '\n';
    return text;
}

// Gives the path back unchanged when there is no short form to be had, for instance because the
// file does not exist, or when the result would not fit.
std::string ShortPath(const std::string& path)
{
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buf, sizeof buf);
    return n && n < sizeof buf ? std::string(buf, n) : path;
}

std::wstring Widen(const std::string& text)
{
    // The conversion call treats a length of 0 as an error, so the empty text is dealt with before
    // it.
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// Finds a name for the path that the ANSI calls can use: the path itself if the code page holds
// every character, otherwise its short form, and an empty string if neither works. The short form
// exists only for a file or folder that is already there.
std::string AnsiName(const std::wstring& path)
{
    BOOL usedDefault = FALSE;
    const int length = static_cast<int>(path.size());
    // Without this flag, similar-looking characters would be substituted silently and the result
    // would name another file; with it, usedDefault reports each character that has no exact
    // counterpart.
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), length, nullptr, 0,
                                nullptr, &usedDefault);
    if (!usedDefault) {
        std::string ansi(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), length, &ansi[0], n, nullptr,
                            nullptr);
        return ansi;
    }
    wchar_t shortForm[MAX_PATH * 4];
    DWORD got = GetShortPathNameW(path.c_str(), shortForm, MAX_PATH * 4);
    if (got == 0 || got >= MAX_PATH * 4)
        return std::string();
    std::wstring s(shortForm, got);
    usedDefault = FALSE;
    n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, s.data(), static_cast<int>(s.size()),
                            nullptr, 0, nullptr, &usedDefault);
    if (usedDefault)
        return std::string();
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, s.data(), static_cast<int>(s.size()), &ansi[0],
                        n, nullptr, nullptr);
    return ansi;
}

// The folder of the running test program, with a final backslash. The programs that media are
// built from are expected there.
std::string BinDir()
{
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\') + 1);
}

// ---------------------------------------------------------------- Medium

namespace {

std::string NewTempFolder()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    static std::atomic<int> counter{0};
    for (;;) {
        // The process number separates test programs running side by side, the counter the media
        // within one: medium-1234-0, medium-1234-1. The final backslash is part of the name, as
        // the callers append to it directly.
        std::string dir = std::string(temp) + "medium-" + std::to_string(GetCurrentProcessId()) +
                          "-" + std::to_string(counter++) + "\\";
        if (CreateDirectoryA(dir.c_str(), nullptr))
            return dir;
        // A folder left by an earlier process with the same number only costs another round; any
        // other error would repeat for ever, so it throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + dir);
    }
}

}  // namespace

// The other folder members are initialised from m_root, so it must stay declared before them.
Medium::Medium(const std::string& exeName, const std::string& sourceExe)
    : m_root(NewTempFolder()), m_dir(m_root), m_exeName(exeName)
{
    CopyFromBin(sourceExe, exeName);
}

// Places the medium in a subfolder whose name the ANSI code page may lack. LongDir() then holds
// the real name, which RunMedium uses to start the program, and m_dir a name that the ANSI calls
// can use.
Medium::Medium(const std::wstring& folderName, const std::string& exeName)
    : m_root(NewTempFolder()), m_longDir(Widen(m_root) + folderName + L"\\"), m_exeName(exeName)
{
    if (!CreateDirectoryW(m_longDir.c_str(), nullptr))
        throw std::runtime_error("cannot create the medium folder: error " +
                                 std::to_string(GetLastError()));
    // Must follow the creation of the folder, because AnsiName may need its short form.
    m_dir = AnsiName(m_longDir);
    if (m_dir.empty())
        throw std::runtime_error("the medium folder has no ANSI name");
    CopyFromBin("setup.exe", exeName);
}

Medium::~Medium()
{
    // With a size of 0 the call returns the space needed, which is 0 only for an unset variable.
    // Any setting of HARNESS_KEEP therefore keeps the folder for a look after the test.
    if (!GetEnvironmentVariableA("HARNESS_KEEP", nullptr, 0))
        DeleteTree(m_root);
}

void Medium::WriteFile(const std::string& rel, const std::string& content) const
{
    std::string path = Path(rel);
    CreateFolders(path);
    // Binary, so that line ends reach the disk exactly as the test wrote them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string Medium::ReadFile(const std::string& rel) const
{
    std::ifstream in(Path(rel), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Medium::Exists(const std::string& rel) const
{
    // True for folders as well as for files.
    return GetFileAttributesA(Path(rel).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Medium::CopyFromBin(const std::string& binName, const std::string& rel) const
{
    std::string to = Path(rel);
    CreateFolders(to);
    // FALSE allows overwriting, so a test can replace a file it placed before.
    if (!CopyFileA((BinDir() + binName).c_str(), to.c_str(), FALSE))
        throw std::runtime_error("cannot copy " + binName + " to " + to);
}

// Copies a tree from outside the medium. from must end in a backslash, and so must rel unless it
// is empty, since names are appended directly. Folders come into being with their files, so empty
// ones are not copied, and a missing source copies nothing.
void Medium::CopyFolder(const std::string& from, const std::string& rel) const
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CopyFolder(from + name + "\\", rel + name + "\\");
        } else {
            std::string to = Path(rel + name);
            CreateFolders(to);
            CopyFileA((from + name).c_str(), to.c_str(), FALSE);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Places the recording program under any name. Its settings lie beside it in "<rel>.fake", one per
// line. Unless the test names a log of its own, the medium's log is added, which is the one
// RunMedium reads.
void Medium::AddFake(const std::string& rel, const std::vector<std::string>& sidecar) const
{
    CopyFromBin("fakeprog.exe", rel);
    std::string content;
    bool hasLog = false;
    for (const auto& line : sidecar) {
        content += line + "\n";
        hasLog = hasLog || line.rfind("log=", 0) == 0;
    }
    if (!hasLog)
        content += "log=" + FakeLog() + "\n";
    WriteFile(rel + ".fake", content);
}

// ---------------------------------------------------------------- Registry

RegistryStage::~RegistryStage()
{
    // Backwards, so that a value staged twice ends with its oldest content: for "a" set to "b" and
    // then to "c", the list holds a and b; undoing writes b first and a last.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        HKEY h;
        if (RegOpenKeyExA(it->root, it->key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS)
            continue;
        // A null name means the key's default value.
        const char* name = it->name.empty() ? nullptr : it->name.c_str();
        if (it->existed)
            RegSetValueExA(h, name, 0, it->type, it->data.data(), static_cast<DWORD>(it->data.size()));
        else
            RegDeleteValueA(h, name);
        RegCloseKey(h);
    }
    // Keys that did not exist before go with all they contain, including what the tested program
    // wrote below them.
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
        RegDeleteTreeA(it->first, it->second.c_str());
}

// Notes how to undo a change, and so must be called before the change is made: afterwards a new
// key would look like one that had always been there.
void RegistryStage::Remember(HKEY root, const std::string& key, const std::string& name)
{
    // A key that exists already: keep the value's former content.
    HKEY h;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
        SavedValue saved{root, key, name, false, 0, {}};
        DWORD size = 0;
        const char* value = name.empty() ? nullptr : name.c_str();
        if (RegQueryValueExA(h, value, nullptr, &saved.type, nullptr, &size) == ERROR_SUCCESS) {
            saved.data.resize(size);
            // existed becomes true only when the data was really read; otherwise undoing deletes
            // the value.
            saved.existed = RegQueryValueExA(h, value, nullptr, &saved.type, saved.data.data(),
                                             &size) == ERROR_SUCCESS;
        }
        RegCloseKey(h);
        // The backslash added for the comparison keeps "Software\Foo" from covering
        // "Software\Foobar".
        for (const auto& c : m_created)
            if (c.first == root && (key == c.second || key.rfind(c.second + "\\", 0) == 0))
                return;  // inside a key this stage created: deleted with it
        m_saved.push_back(saved);
        return;
    }
    // Otherwise remember the topmost key that did not exist before.
    std::string top = key;
    // Climbs until a parent exists. For "Software\A\B\C" with only "Software" present, top becomes
    // Software\A\B and then Software\A, whose parent opens; deleting Software\A later removes
    // everything that was added.
    for (;;) {
        std::string::size_type slash = top.rfind('\\');
        if (slash == std::string::npos)
            break;
        std::string parent = top.substr(0, slash);
        if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS) {
            RegCloseKey(h);
            break;
        }
        top = parent;
    }
    m_created.emplace_back(root, top);
}

// Looks for the key first, because Remember would note a missing key as one this stage creates and
// the destructor would delete it. The removed value comes back when the stage ends.
void RegistryStage::DeleteValue(HKEY root, const std::string& key, const std::string& name)
{
    HKEY h;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS)
        return;  // nothing to remove, and no key of ours to remember
    RegCloseKey(h);
    Remember(root, key, name);
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
        RegDeleteValueA(h, name.empty() ? nullptr : name.c_str());
        RegCloseKey(h);
    }
}

void RegistryStage::SetString(HKEY root, const std::string& key, const std::string& name,
                              const std::string& value)
{
    // Before the key is created, for the reason given at Remember.
    Remember(root, key, name);
    HKEY h;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr))
        throw std::runtime_error(std::string("cannot create ") + RootName(root) + "\\" + key);
    RegSetValueExA(h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
}

// The same for values with characters beyond the ANSI code page. The size is in bytes and includes
// the terminating zero: "ab" takes 6 bytes.
void RegistryStage::SetString(HKEY root, const std::string& key, const std::string& name,
                              const std::wstring& value)
{
    Remember(root, key, name);
    HKEY h;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr))
        throw std::runtime_error(std::string("cannot create ") + RootName(root) + "\\" + key);
    // The temporary string made by Widen lives until the whole call has ended, so its pointer is
    // valid for the call.
    RegSetValueExW(h, name.empty() ? nullptr : Widen(name).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
}

void RegistryStage::SetDword(HKEY root, const std::string& key, const std::string& name,
                             DWORD value)
{
    Remember(root, key, name);
    HKEY h;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr))
        throw std::runtime_error(std::string("cannot create ") + RootName(root) + "\\" + key);
    RegSetValueExA(h, name.empty() ? nullptr : name.c_str(), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(h);
}

// Deletes at once and remembers nothing: unlike the other changes of a stage, this one is not
// undone.
void RegistryStage::DeleteKey(HKEY root, const std::string& key)
{
    RegDeleteTreeA(root, key.c_str());
}

// ---------------------------------------------------------------- Placed fakes

std::string SystemDir()
{
    char buf[MAX_PATH];
    const UINT n = GetSystemDirectoryA(buf, sizeof buf);
    if (n == 0 || n >= sizeof buf)
        throw std::runtime_error("no system directory");
    std::string dir(buf, n);
    // The final backslash is guaranteed, so that PlacedFake can compare and cut off the folder as
    // a plain prefix.
    return dir.back() == '\\' ? dir : dir + "\\";
}

// Puts a fake at a path outside the medium. First it notes which folder is missing and keeps any
// original, then it places the fake, its settings and, in the system folder, a Wine override; the
// destructor takes all of it back.
PlacedFake::PlacedFake(const Medium& medium, const std::string& path,
                       const std::vector<std::string>& sidecar)
    : m_path(path)
{
    // The topmost missing folder, created with the rest.
    for (size_t p = path.find('\\', 3); p != std::string::npos; p = path.find('\\', p + 1)) {
        const std::string folder = path.substr(0, p);
        if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // Noted before CreateFolders runs, after which nothing would be missing any more.
            // Removing this one folder later removes all those created below it.
            m_createdFolder = folder + "\\";
            break;
        }
    }
    CreateFolders(path);
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        m_backup = path + ".harness-original";
        // A copy left by a test that did not end keeps the true original.
        if (GetFileAttributesA(m_backup.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CopyFileA(path.c_str(), m_backup.c_str(), TRUE))
            throw std::runtime_error("cannot keep " + path);
    }
    if (!CopyFileA((BinDir() + "fakeprog.exe").c_str(), path.c_str(), FALSE))
        throw std::runtime_error("cannot place a fake at " + path);
    std::ofstream out(path + ".fake", std::ios::binary | std::ios::trunc);
    bool hasLog = false;
    for (const auto& line : sidecar) {
        out << line << "\n";
        hasLog = hasLog || line.rfind("log=", 0) == 0;
    }
    if (!hasLog)
        out << "log=" << medium.FakeLog() << "\n";

    const std::string dir = SystemDir();
    // Wine may prefer its built-in program to a file in the system folder; "native" makes it take
    // the file. The value is named after the rest of the path, so "foo.exe" in that folder gives
    // "foo.exe".
    if (Lower(path.substr(0, dir.size())) == Lower(dir))
        m_registry.SetString(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides",
                             Lower(path.substr(dir.size())), "native");
}

PlacedFake::~PlacedFake()
{
    DeleteFileA((m_path + ".fake").c_str());
    if (!m_backup.empty()) {
        // The copy is deleted only once the original is back in place, so a failed restore does
        // not lose it.
        if (CopyFileA(m_backup.c_str(), m_path.c_str(), FALSE))
            DeleteFileA(m_backup.c_str());
    } else {
        DeleteFileA(m_path.c_str());
    }
    // Takes everything in the folder, including files the tested program added there.
    if (!m_createdFolder.empty())
        DeleteTree(m_createdFolder);
}

// An empty override tells Wine not to load the library at all, here only for programs with this
// file name. The setting lasts as long as the registry stage passed in.
void DisableWineLibrary(RegistryStage& registry, const std::string& exeName,
                        const std::string& library)
{
    registry.SetString(HKEY_CURRENT_USER,
                       "Software\\Wine\\AppDefaults\\" + exeName + "\\DllOverrides", library, "");
}

// ---------------------------------------------------------------- Results

std::string FakeRun::Name() const
{
    // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole text is the
    // name.
    std::string n = program.substr(program.find_last_of('\\') + 1);
    return Lower(n);
}

// Compares names without regard to case, as Windows does. A variable that was not passed on gives
// an empty string, the same as one with an empty value.
std::string FakeRun::Env(const std::string& name) const
{
    std::string prefix = Lower(name) + "=";
    for (const auto& e : env)
        if (Lower(e.substr(0, prefix.size())) == prefix)
            return e.substr(prefix.size());
    return std::string();
}

std::string PropertySent(const std::vector<std::string>& argv, const std::string& name)
{
    // The equals sign belongs to the prefix, so "system.os" does not match an argument for
    // "system.os.version". The marker returned at the end tells a property that was not sent from
    // one sent with an empty value.
    const std::string prefix = "-D" + name + "=";
    for (const std::string& arg : argv)
        if (arg.compare(0, prefix.size(), prefix) == 0)
            return arg.substr(prefix.size());
    return "<absent>";
}

// The first start under this file name, in any case. The pointer leads into this result and is
// valid only as long as it lives.
const FakeRun* RunResult::Fake(const std::string& name) const
{
    for (const auto& f : fakes)
        if (f.Name() == Lower(name))
            return &f;
    return nullptr;
}

// Describes the whole run as text, for the message of a failed check.
std::string RunResult::Report() const
{
    std::ostringstream s;
    if (timedOut)
        s << "The program did not end in time and was stopped.\n";
    else
        s << "The program ended with exit code " << exitCode << ".\n";
    if (dialogs.empty())
        s << "No dialog or message box appeared.\n";
    for (const auto& d : dialogs) {
        s << "Dialog \"" << d.caption << "\"" << (d.ownerless ? "" : " owned by \"" + d.owner + "\"")
          << ": \"" << d.text << "\" buttons [";
        for (size_t i = 0; i < d.buttons.size(); ++i)
            s << (i ? ", " : "") << d.buttons[i];
        s << "], " << (d.answer.empty() ? "no answer" : d.answer) << "\n";
    }
    if (fakes.empty())
        s << "No program was started.\n";
    for (const auto& f : fakes) {
        s << "Started " << f.program << "\n  command line: " << f.cmdline
          << "\n  current folder: " << f.cwd << "\n";
        for (size_t i = 0; i < f.argv.size(); ++i)
            s << "  argv[" << i << "]: " << f.argv[i] << "\n";
        for (const auto& e : f.events)
            s << "  window event: " << e << "\n";
    }
    return s.str();
}

std::string UnescapeLogValue(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // Decodes "%41" to "A". Both digits must be there, so a percent sign too near the end is
        // kept as it is; two characters that do follow must be hexadecimal, or stoi may throw.
        if (v[i] == '%' && i + 2 < v.size()) {
            out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Reads lines of the form pid, tab, key, tab, value. Programs that run side by side may mix their
// lines, so each line is sorted by its pid to the latest record opened for it. A missing file
// gives no records.
std::vector<FakeRun> ReadFakeLog(const std::string& path)
{
    std::vector<FakeRun> runs;
    // Indexes, not pointers, because runs moves its elements when it grows.
    std::map<std::string, size_t> byPid;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string::size_type t1 = line.find('\t');
        // Without a first tab the second is not searched for and t2 becomes npos as well, so one
        // test rejects both kinds of incomplete line.
        std::string::size_type t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        std::string pid = line.substr(0, t1);
        std::string key = line.substr(t1 + 1, t2 - t1 - 1);
        std::string value = UnescapeLogValue(line.substr(t2 + 1));
        if (key == "program") {
            // A pid can be reused by a later start: "program" opens a new record.
            byPid[pid] = runs.size();
            runs.emplace_back();
            runs.back().pid = pid;
            runs.back().program = value;
            continue;
        }
        auto it = byPid.find(pid);
        // Lines of a pid that has not yet opened a record are dropped.
        if (it == byPid.end())
            continue;
        // Known keys fill their fields, argv and env in the order of the log. Any other key except
        // "started" is kept as a window event, "key value".
        FakeRun& r = runs[it->second];
        if (key == "cmdline")
            r.cmdline = value;
        else if (key == "argv")
            r.argv.push_back(value);
        else if (key == "cwd")
            r.cwd = value;
        else if (key == "startflags")
            r.startFlags = static_cast<DWORD>(std::stoul(value));
        else if (key == "showwindow")
            r.showWindow = std::stoi(value);
        else if (key == "title")
            r.startTitle = value;
        else if (key == "env")
            r.env.push_back(value);
        else if (key != "started")
            r.events.push_back(key + (value.empty() ? "" : " " + value));
    }
    return runs;
}

// ---------------------------------------------------------------- Run

RunResult RunMedium(const Medium& medium, const RunOptions& options)
{
    RunResult result;
    // Lives until the function returns, so the chosen version applies to the whole run, including
    // programs started late, and is then put back.
    RegistryStage registry;
    const std::string appDefaults = "Software\\Wine\\AppDefaults\\" + medium.ExeName();
    if (!options.windowsVersion.empty()) {
        registry.SetString(HKEY_CURRENT_USER, appDefaults, "Version", options.windowsVersion);
    } else {
        // The prefix's own system. A version left behind by a run that
        // never got to restore it (its test process killed meanwhile) would
        // otherwise stand in for it in every later run of the prefix.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, appDefaults.c_str(), 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "Version");
            RegCloseKey(key);
        }
    }

    std::string exe = medium.Path(medium.ExeName());
    std::string cmdline = "\"" + exe + "\"" + (options.args.empty() ? "" : " " + options.args);
    std::vector<char> cmd(cmdline.begin(), cmdline.end());
    // CreateProcess needs a writable command line that ends in a zero, hence the copy into a
    // vector.
    cmd.push_back('\0');
    std::string env = BuildEnvironment(options.env);
    std::string cwd = options.cwd.empty() ? medium.Dir() : options.cwd;

    // A job holds the program and everything it starts, so that nothing it
    // left running survives the test.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // Closing the last handle of the job ends whatever still runs in it, even if the test program
    // itself dies.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    // Started before the program, so that even its first dialog finds an answer.
    UiDriver driver(options.rules);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // Standard output into a file of its own outside the medium, read at the end.
    std::string outputPath;
    HANDLE output = INVALID_HANDLE_VALUE;
    if (options.captureOutput) {
        char temp[MAX_PATH], name[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        GetTempFileNameA(temp, "out", 0, name);
        outputPath = name;
        // TRUE makes the handle inheritable. The program receives it because captureOutput is also
        // what allows inheritance in the calls below.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        output = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = output;
        si.hStdError = output;
    }
    PROCESS_INFORMATION pi = {};
    // A current directory beyond MAX_PATH cannot be given here: CreateProcess
    // refuses it, and under Wine 8 a child inheriting one never starts.
    // Wine 8 now and then fails a start with an internal error (1359) when
    // many processes came and went just before: try again before giving up.
    // A medium whose folder name the ANSI code page may lack is started by
    // its long name, as Explorer would start it.
    const bool wide = (!medium.LongDir().empty() || !options.program.empty()) && options.cwd.empty();
    // The wide start is also used when options.program names another file of an ordinary medium;
    // its folder is then widened from the ANSI name.
    const std::wstring wideDir = medium.LongDir().empty() ? Widen(medium.Dir()) : medium.LongDir();
    const std::wstring wideExe =
        wideDir + (options.program.empty() ? Widen(medium.ExeName()) : options.program);
    std::wstring wideCmdline = L"\"" + wideExe + L"\"" +
                               (options.args.empty() ? L"" : L" " + Widen(options.args));
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt)
            Sleep(500);
        if (wide) {
            STARTUPINFOW siw = {};
            siw.cb = sizeof siw;
            siw.dwFlags = si.dwFlags;
            siw.hStdOutput = si.hStdOutput;
            siw.hStdError = si.hStdError;
            // Suspended until it is in the job: a program already running could start others
            // before that, and those would escape the job.
            started = CreateProcessW(wideExe.c_str(), &wideCmdline[0], nullptr, nullptr,
                                     options.captureOutput, CREATE_SUSPENDED, &env[0],
                                     wideDir.c_str(), &siw, &pi);
        } else {
            started = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr,
                                     options.captureOutput, CREATE_SUSPENDED, &env[0], cwd.c_str(),
                                     &si, &pi);
        }
    }
    // The program has its own handle by now; this one is no longer needed, whether the start
    // succeeded or not.
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (!started) {
        CloseHandle(job);
        throw std::runtime_error("cannot start " + exe + ": error " + std::to_string(GetLastError()));
    }
    AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    if (WaitForSingleObject(pi.hProcess, options.timeoutMs * Patience()) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(pi.hProcess, 0xDEAD);
        // TerminateProcess returns before the process has ended; the wait lets the exit code
        // become final, 0xDEAD for a run that was stopped.
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);

    // Programs it started without waiting: give them time to end.
    const DWORD settleStart = GetTickCount();
    for (;;) {
        // Ends when the job is empty, when it cannot be queried, or when the settling time is
        // over. What still runs then is terminated below.
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct = {};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &acct,
                                       sizeof acct, nullptr) ||
            acct.ActiveProcesses == 0 || GetTickCount() - settleStart > options.settleMs * Patience())
            break;
        Sleep(20);
    }
    TerminateJobObject(job, 0xDEAD);
    CloseHandle(job);

    // Only now, with the job's programs ended, is the driver stopped, so that dialogs of programs
    // that outlived the first one are recorded too.
    result.dialogs = driver.Stop();
    // Read after the programs have ended, so their records are complete. A program outside the job
    // may still be writing, and its caller must read the log again.
    result.fakes = ReadFakeLog(medium.FakeLog());
    if (!outputPath.empty()) {
        std::ifstream in(outputPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        result.output = s.str();
        // Closed first, because Windows does not delete a file that is open in this way.
        in.close();
        DeleteFileA(outputPath.c_str());
    }
    return result;
}

// Splits the way Windows programs commonly do: a "b c" gives the two words a and b c. The first
// word follows the simpler rules for a program name, and an empty line yields the path of the
// running program, both as CommandLineToArgvW defines it.
std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    // Each byte becomes one wide character and is cut back to the same byte below, so the text
    // survives whatever the code page.
    const std::wstring wide(commandLine.begin(), commandLine.end());
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    if (!argv)
        return args;
    for (int i = 0; i < count; ++i) {
        std::string arg;
        for (const wchar_t* p = argv[i]; *p; ++p)
            arg += static_cast<char>(*p);
        args.push_back(arg);
    }
    // The pointers and the strings are one block, freed by a single call.
    LocalFree(argv);
    return args;
}

}  // namespace harness
