// A fake external program. Copied under any name (installers, javaw.exe,
// net.exe, ...), it appends what it received to a log and then does what
// its sidecar file "<its own path>.fake" asks, one key=value per line:
//   log=PATH          where to append (default: "<own path>.log")
//   create=PATH       create this file (relative to the current directory)
//   window=TITLE|X|Y|W|H   show a top-level window
//   control=CLASS|TEXT|ID|STYLE   a child control of that window (STYLE in hex)
//   lifetime=MS       close the window after this time (default 30000)
//   retitle=MS|TITLE  give the window a new title after this time
//   sleep=MS          sleep before ending
//   exit=CODE         exit code (default 0)
//   probe=PATH        log whether the file exists as this program runs, and
//                     its content: event "probe present CONTENT" or "probe missing"
//   mkdir=PATH        create this folder (relative to the current directory)
//   copy=FROM|TO      copy a file, e.g. a fake with its sidecar to where a
//                     self-extractor would unpack it
//   start=PATH        start this program (relative to the current directory)
//                     and go on without waiting for it
//   hang=MS           once the window is shown, stop answering its messages
//                     for this time (a hung program)
//   system=1          log the system it is told it runs on (GetVersionEx):
//                     event "system PLATFORM MAJOR.MINOR"
//   link=NAME|TARGET  make NAME (in the current folder) a symbolic link to the
//                     folder TARGET (a Linux path), as another process might
//   resume=HKLM|HKCU  write the restart's resume entry (RunOnce
//                     "RestartAfterReboot") naming this program, short form
//   runonce=ROOT|NAME|COMMAND  write the RunOnce value NAME under HKLM or
//                     HKCU, COMMAND with its %NAME% references expanded (an
//                     installer's own resume entry)
// Log lines are "PID<tab>KEY<tab>VALUE"; values are %-escaped for %, CR, LF, tab.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_log;
std::string g_pid;
std::string g_retitle;
const UINT_PTR kRetitleTimer = 2;

std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '%': out += "%25"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        case '\t': out += "%09"; break;
        default: out += c;
        }
    }
    return out;
}

void Log(const std::string& key, const std::string& value)
{
    std::string line = g_pid + "\t" + key + "\t" + Escape(value) + "\r\n";
    HANDLE f = CreateFileA(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(f);
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return parts;
        start = p + 1;
    }
}

// The own path as an ANSI program can name it: the loader may report the
// long name of a folder that the ANSI code page cannot hold, even when the
// program was started by its short name.
std::string ModulePath()
{
    std::vector<wchar_t> wide(32768);
    DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(n), nullptr, 0,
                        nullptr, &lost);
    if (lost) {
        std::vector<wchar_t> shortForm(32768);
        DWORD got = GetShortPathNameW(wide.data(), shortForm.data(),
                                      static_cast<DWORD>(shortForm.size()));
        if (got > 0 && got < shortForm.size()) {
            wide.swap(shortForm);
            n = got;
        }
    }
    std::vector<char> buf(n * 4 + 1);
    int len = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(n), buf.data(),
                                  static_cast<int>(buf.size()), nullptr, nullptr);
    return std::string(buf.data(), len > 0 ? static_cast<size_t>(len) : 0);
}

std::vector<std::pair<std::string, std::string>> ReadSidecar(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> entries;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return entries;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        std::string::size_type eq = s.find('=');
        if (eq != std::string::npos)
            entries.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
    std::fclose(f);
    return entries;
}

LRESULT CALLBACK FakeWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%u %u", LOWORD(wp), HIWORD(wp));
        Log("WM_COMMAND", buf);
        break;
    }
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_CLOSE)
            Log("WM_SYSCOMMAND", "SC_CLOSE");
        break;
    case WM_SHOWWINDOW:
        Log("WM_SHOWWINDOW", wp ? "shown" : "hidden");
        break;
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (pos->flags & SWP_HIDEWINDOW)
            Log("WINDOWPOS", "hidden");
        if (pos->flags & SWP_SHOWWINDOW)
            Log("WINDOWPOS", "shown");
        break;
    }
    case WM_CLOSE:
        Log("WM_CLOSE", "");
        DestroyWindow(hwnd);
        return 0;
    case WM_TIMER:
        if (wp == kRetitleTimer) {
            KillTimer(hwnd, kRetitleTimer);
            SetWindowTextA(hwnd, g_retitle.c_str());
            break;
        }
        Log("lifetime", "ended");
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const std::string self = ModulePath();
    const auto sidecar = ReadSidecar(self + ".fake");
    g_log = self + ".log";
    for (const auto& e : sidecar)
        if (e.first == "log")
            g_log = e.second;
    g_pid = std::to_string(GetCurrentProcessId());

    Log("program", self);
    Log("cmdline", GetCommandLineA());
    for (int i = 0; i < __argc; ++i)
        Log("argv", __argv[i]);
    char cwd[32768];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    Log("cwd", std::string(cwd, n));
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    Log("startflags", std::to_string(si.dwFlags));
    Log("showwindow", std::to_string(si.wShowWindow));
    Log("title", si.lpTitle ? si.lpTitle : "");
    if (char* env = GetEnvironmentStringsA()) {
        for (const char* p = env; *p; p += std::strlen(p) + 1)
            Log("env", p);
        FreeEnvironmentStringsA(env);
    }
    Log("started", "");

    int exitCode = 0;
    DWORD sleepMs = 0;
    UINT lifetime = 30000;
    UINT retitleMs = 0;
    DWORD hangMs = 0;
    HWND window = nullptr;
    for (const auto& e : sidecar) {
        if (e.first == "create") {
            HANDLE f = CreateFileA(e.second.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f != INVALID_HANDLE_VALUE) {
                DWORD w = 0;
                WriteFile(f, "created by fake\r\n", 17, &w, nullptr);
                CloseHandle(f);
            }
        } else if (e.first == "probe") {
            std::string content;
            bool present = false;
            if (FILE* f = std::fopen(e.second.c_str(), "rb")) {
                present = true;
                char buf[4096];
                size_t got;
                while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
                    content.append(buf, got);
                std::fclose(f);
            }
            Log("probe", present ? "present " + content : "missing");
        } else if (e.first == "mkdir") {
            CreateDirectoryA(e.second.c_str(), nullptr);
        } else if (e.first == "copy") {
            auto p = Split(e.second, '|');
            if (p.size() == 2)
                CopyFileA(p[0].c_str(), p[1].c_str(), FALSE);
        } else if (e.first == "start") {
            std::string cmd = "\"" + e.second + "\"";
            STARTUPINFOA startup = {};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started = {};
            if (CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started)) {
                CloseHandle(started.hThread);
                CloseHandle(started.hProcess);
            }
        } else if (e.first == "link") {
            // NAME|LINUX-TARGET: a symbolic link to a folder, made by the
            // Linux tool (Wine's own makes none), in the current folder.
            auto p = Split(e.second, '|');
            if (p.size() == 2) {
                std::string cmd = "ln -sfn \"" + p[1] + "\" \"" + p[0] + "\"";
                STARTUPINFOA startup = {};
                startup.cb = sizeof startup;
                PROCESS_INFORMATION started = {};
                if (CreateProcessA("Z:\\usr\\bin\\ln", &cmd[0], nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, &startup, &started)) {
                    CloseHandle(started.hThread);
                    CloseHandle(started.hProcess);
                }
                // Wine cannot wait for a Linux program: wait for the link.
                for (int i = 0; i < 1200 && !(GetFileAttributesA(p[0].c_str()) != INVALID_FILE_ATTRIBUTES &&
                                             (GetFileAttributesA(p[0].c_str()) & FILE_ATTRIBUTE_REPARSE_POINT));
                     ++i)
                    Sleep(25);
                Log("link", p[0]);
            }
        } else if (e.first == "resume") {
            // The resume entry a setup writes before a restart, naming this
            // program (short form), under the key given (HKLM or HKCU).
            char self[MAX_PATH], shortSelf[MAX_PATH];
            GetModuleFileNameA(nullptr, self, sizeof self);
            const DWORD n = GetShortPathNameA(self, shortSelf, sizeof shortSelf);
            HKEY key = nullptr;
            if (n && n < sizeof shortSelf &&
                RegCreateKeyExA(e.second == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                                nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
                RegSetValueExA(key, "RestartAfterReboot", 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(shortSelf), n + 1);
                RegCloseKey(key);
                Log("resume", shortSelf);
            }
        } else if (e.first == "runonce") {
            auto p = Split(e.second, '|');
            p.resize(3);
            char command[2048];
            const DWORD n = ExpandEnvironmentStringsA(p[2].c_str(), command, sizeof command);
            HKEY key = nullptr;
            if (n && n <= sizeof command &&
                RegCreateKeyExA(p[0] == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                                "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
                RegSetValueExA(key, p[1].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command), n);
                RegCloseKey(key);
                Log("runonce", p[1] + " " + command);
            }
        } else if (e.first == "system") {
            OSVERSIONINFOA info = {};
            info.dwOSVersionInfoSize = sizeof info;
            GetVersionExA(&info);
            Log("system", std::to_string(info.dwPlatformId) + " " +
                              std::to_string(info.dwMajorVersion) + "." +
                              std::to_string(info.dwMinorVersion));
        } else if (e.first == "hang") {
            hangMs = static_cast<DWORD>(std::atoi(e.second.c_str()));
        } else if (e.first == "exit") {
            exitCode = std::atoi(e.second.c_str());
        } else if (e.first == "sleep") {
            sleepMs = static_cast<DWORD>(std::atoi(e.second.c_str()));
        } else if (e.first == "lifetime") {
            lifetime = static_cast<UINT>(std::atoi(e.second.c_str()));
        } else if (e.first == "retitle") {
            auto p = Split(e.second, '|');
            p.resize(2);
            retitleMs = static_cast<UINT>(std::atoi(p[0].c_str()));
            g_retitle = p[1];
        } else if (e.first == "window") {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = FakeWndProc;
            wc.hInstance = instance;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "FakeWindow";
            RegisterClassA(&wc);
            auto p = Split(e.second, '|');
            p.resize(5, "0");
            window = CreateWindowExA(0, "FakeWindow", p[0].c_str(), WS_OVERLAPPEDWINDOW,
                                     std::atoi(p[1].c_str()), std::atoi(p[2].c_str()),
                                     std::atoi(p[3].c_str()), std::atoi(p[4].c_str()), nullptr,
                                     nullptr, instance, nullptr);
        } else if (e.first == "control" && window) {
            auto p = Split(e.second, '|');
            p.resize(4, "0");
            DWORD style = std::strtoul(p[3].c_str(), nullptr, 16);
            if (!style)
                style = WS_CHILD | WS_VISIBLE;
            CreateWindowExA(0, p[0].c_str(), p[1].c_str(), style, 10, 10, 120, 24, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(std::atoi(p[2].c_str()))),
                            instance, nullptr);
        }
    }

    if (window) {
        ShowWindow(window, SW_SHOWNORMAL);
        SetTimer(window, 1, lifetime, nullptr);
        if (retitleMs)
            SetTimer(window, kRetitleTimer, retitleMs, nullptr);
        if (hangMs)
            Sleep(hangMs);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (sleepMs)
        Sleep(sleepMs);
    Log("exit", std::to_string(exitCode));
    return exitCode;
}
