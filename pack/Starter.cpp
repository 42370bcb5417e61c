// The starter of a one-file setup: the small program in front of the medium's
// archive. It checks the archive, unpacks it into a new private folder, runs
// the medium's setup.exe from there with the command line it was given, and
// removes the folder when everything started from it has ended. The
// decisions are in StarterRules and ZipArchive; this is the Win32 shell.
#include "app/EffectRules.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"
#include "pack/StarterRules.h"
#include "pack/ZipArchive.h"

#include <windows.h>

#include <algorithm>

namespace {

const char kCaption[] = "Setup";

std::string ModulePath()
{
    std::vector<char> buf(MAX_PATH + 1);
    DWORD n;
    while ((n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()))) >=
           buf.size())
        buf.resize(buf.size() * 2);
    return std::string(buf.data(), n);
}

std::string FullPath(const std::string& path)
{
    std::vector<char> buf(MAX_PATH + 1);
    char* file = nullptr;
    DWORD n;
    while ((n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), &file)) >=
           buf.size())
        buf.resize(n + 1);
    return n ? std::string(buf.data(), n) : path;
}

bool IsRelative(const std::string& path)
{
    return !(path.size() >= 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'))) &&
           !(path.size() >= 1 && (path[0] == '\\' || path[0] == '/'));
}

std::string WithBackslash(std::string dir)
{
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir += '\\';
    return dir;
}

bool IsNtFamily()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The starter's lines in the setup's log (app/Effects.cpp writes the same
// form). The file is opened for each line: setup.exe keeps it to itself
// while it runs.
class CStarterLog {
public:
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& Path() const { return m_path; }

    void Note(const std::string& event) const
    {
        if (m_path.empty())
            return;
        CHandle file(CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid())
            return;
        SetFilePointer(file.Get(), 0, nullptr, FILE_END);
        SYSTEMTIME now;
        GetLocalTime(&now);
        const std::string line =
            LogTimeStamp(LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                                 now.wSecond, now.wMilliseconds}) +
            "  " + LogLineText("one-file setup: " + event) + "\r\n";
        DWORD wrote = 0;
        WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
    }

    // Appends what another file holds (the log setup.exe wrote in the
    // private folder, for a log named relative to it).
    void Append(const std::string& other) const
    {
        CHandle from(CreateFileA(other.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!from.IsValid() || m_path.empty())
            return;
        CHandle to(CreateFileA(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!to.IsValid())
            return;
        SetFilePointer(to.Get(), 0, nullptr, FILE_END);
        char chunk[16384];
        DWORD got = 0, wrote = 0;
        while (ReadFile(from.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
            WriteFile(to.Get(), chunk, got, &wrote, nullptr);
    }

private:
    std::string m_path;
};

CStarterLog g_log;
StarterModes g_modes;

unsigned long Fail(unsigned long code, const std::string& text, const std::string& detail)
{
    g_log.Note(text + (detail.empty() ? "" : " (" + detail + ")") + "; exit code " +
               NumberText(static_cast<long long>(code)));
    if (!g_modes.Silent())
        MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return code;
}

std::string ErrorText(DWORD error)
{
    return "error " + NumberText(static_cast<long long>(error));
}

// The program's own file, mapped: the archive is read where it lies.
class CMappedFile {
public:
    ~CMappedFile()
    {
        if (m_view)
            UnmapViewOfFile(m_view);
    }
    bool Open(const std::string& path)
    {
        m_file.Attach(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file.IsValid())
            return false;
        DWORD high = 0;
        const DWORD low = GetFileSize(m_file.Get(), &high);
        if (low == INVALID_FILE_SIZE || high != 0 || low == 0)
            return false;
        m_mapping.Attach(CreateFileMappingA(m_file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!m_mapping.Get())
            return false;
        m_view = static_cast<const unsigned char*>(
            MapViewOfFile(m_mapping.Get(), FILE_MAP_READ, 0, 0, 0));
        m_size = low;
        return m_view != nullptr;
    }
    const unsigned char* Data() const { return m_view; }
    size_t Size() const { return m_size; }

private:
    CHandle m_file;
    CHandle m_mapping;
    const unsigned char* m_view = nullptr;
    size_t m_size = 0;
};

// %NAME% references of the medium's LogFile, by the system's rules.
std::string ExpandEnvironment(const std::string& text)
{
    std::vector<char> buf(text.size() + 256);
    DWORD n;
    while ((n = ExpandEnvironmentStringsA(text.c_str(), buf.data(),
                                          static_cast<DWORD>(buf.size()))) > buf.size())
        buf.resize(n);
    return n ? std::string(buf.data()) : text;
}

const ZipEntry* FindEntry(const ZipIndex& index, const char* name)
{
    for (const ZipEntry& e : index.entries)
        if (!e.folder && lstrcmpiA(e.name.c_str(), name) == 0)
            return &e;
    return nullptr;
}

// Random bytes from the system where it has them (XP on); elsewhere the
// clocks and identifiers of the moment, which only the folder name needs:
// the folder is made new in any case.
void RandomBytes(unsigned char* out, ULONG count)
{
    typedef BOOLEAN(WINAPI * RtlGenRandomFn)(PVOID, ULONG);
    const auto generate = reinterpret_cast<RtlGenRandomFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("advapi32.dll"), "SystemFunction036")));
    if (generate && generate(out, count))
        return;
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    unsigned long long state = static_cast<unsigned long long>(counter.QuadPart) ^
                               (static_cast<unsigned long long>(now.dwHighDateTime) << 32) ^
                               now.dwLowDateTime ^ (static_cast<unsigned long long>(GetTickCount()) << 16) ^
                               (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                               GetCurrentThreadId();
    for (ULONG i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out[i] = static_cast<unsigned char>(state >> 56);
    }
}

// The user's SID, and whether the token holds Administrators enabled (an
// elevated run). Nothing on the 95 family.
void TokenFacts(std::vector<unsigned char>& user, bool& elevated)
{
    elevated = false;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return;
    CHandle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buf(size ? size : 1);
    if (GetTokenInformation(token.Get(), TokenUser, buf.data(), size, &size)) {
        PSID sid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
        const auto* bytes = static_cast<const unsigned char*>(sid);
        user.assign(bytes, bytes + GetLengthSid(sid));
    }
    size = 0;
    GetTokenInformation(token.Get(), TokenGroups, nullptr, 0, &size);
    buf.assign(size ? size : 1, 0);
    if (!GetTokenInformation(token.Get(), TokenGroups, buf.data(), size, &size))
        return;
    const std::vector<unsigned char>& admins = AdministratorsSid();
    const auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buf.data());
    for (DWORD i = 0; i < groups->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& g = groups->Groups[i];
        if (EqualSid(g.Sid, const_cast<unsigned char*>(admins.data())) &&
            (g.Attributes & SE_GROUP_ENABLED) && !(g.Attributes & SE_GROUP_USE_FOR_DENY_ONLY))
            elevated = true;
    }
}

std::string TempBase(bool elevated)
{
    if (elevated) {
        char windows[MAX_PATH + 1];
        const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
        if (n && n < sizeof windows) {
            const std::string temp = WithBackslash(std::string(windows, n)) + "Temp";
            const DWORD attributes = GetFileAttributesA(temp.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return temp + "\\";
        }
    }
    std::vector<char> buf(MAX_PATH + 1);
    DWORD n;
    while ((n = GetTempPathA(static_cast<DWORD>(buf.size()), buf.data())) >= buf.size())
        buf.resize(n + 1);
    return n ? WithBackslash(std::string(buf.data(), n)) : std::string();
}

// Free bytes and the cluster size of the drive that holds the folder; false
// when the system cannot tell (then the writes themselves will).
bool FreeSpace(const std::string& folder, unsigned long long& freeBytes,
               unsigned long long& cluster)
{
    std::string root = folder;
    if (root.size() >= 3 && root[1] == ':')
        root = root.substr(0, 3);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root.size() == 3 ? root.c_str() : nullptr, &sectorsPerCluster,
                           &bytesPerSector, &freeClusters, &clusters))
        return false;
    cluster = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector;
    freeBytes = cluster * freeClusters;
    // Beyond 2 GB only the extended call tells (95 OSR2 on).
    typedef BOOL(WINAPI * FreeExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    const auto freeEx = reinterpret_cast<FreeExFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
    ULARGE_INTEGER available, total, totalFree;
    if (freeEx && freeEx(folder.c_str(), &available, &total, &totalFree))
        freeBytes = available.QuadPart;
    return true;
}

// What cannot be removed now: logged, and removed at the next restart where
// the system allows it (the NT family, with administrator rights).
void LeaveToRestart(const std::string& path)
{
    const DWORD error = GetLastError();
    const bool later = MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    g_log.Note("cannot remove " + path + " (" + ErrorText(error) + ")" +
               (later ? "; removed at the next restart" : ""));
}

// Removes a folder and everything in it. What cannot go is logged and, where
// the system allows, left to the next restart. True when it is all gone.
bool RemoveTree(const std::string& dir, bool atRestart)
{
    bool gone = true;
    WIN32_FIND_DATAA data;
    CFindHandle search(FindFirstFileA((dir + "\\*").c_str(), &data));
    if (search.IsValid()) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = dir + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                gone = RemoveTree(path, atRestart) && gone;
                continue;
            }
            if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileA(path.c_str())) {
                gone = false;
                if (atRestart)
                    LeaveToRestart(path);
            }
        } while (FindNextFileA(search.Get(), &data));
    }
    search.Close();
    if (!RemoveDirectoryA(dir.c_str())) {
        gone = false;
        if (atRestart)
            LeaveToRestart(dir);
    }
    return gone;
}

// A small window that tells what is happening while the archive is
// unpacked, shown once that takes longer than a moment.
class CProgress {
public:
    explicit CProgress(bool silent) : m_silent(silent), m_start(GetTickCount()) {}
    ~CProgress()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    void Update(unsigned long long done, unsigned long long total)
    {
        if (m_silent || GetTickCount() - m_start < 700)
            return;
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (!m_window) {
            const int w = 360, h = 90;
            m_window = CreateWindowExA(
                0, "STATIC", "", WS_POPUP | WS_CAPTION | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            if (m_window)
                SetWindowTextA(m_window, kCaption);
            m_percent = -1;
        }
        if (m_window && percent != m_percent) {
            m_percent = percent;
            // A STATIC window's caption is its text: the title bar is drawn
            // from the same string, so the text goes in by message.
            const std::string text =
                "Preparing the setup files... " + NumberText(percent) + " %";
            SendMessageA(m_window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            UpdateWindow(m_window);
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

private:
    bool m_silent;
    DWORD m_start;
    HWND m_window = nullptr;
    int m_percent = -1;
};

bool MakeFolders(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 2 && !MakeFolders(path.substr(0, slash)))
        return false;
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

enum class Unpacked { Ok, Damaged, WriteFailed };

// Writes every entry below folder (ending in a backslash); files are made
// new, never written over.
Unpacked Unpack(const CMappedFile& file, const ZipIndex& index, const std::string& folder,
                std::string& failedPath)
{
    CProgress progress(g_modes.Silent());
    unsigned long long done = 0;
    for (const ZipEntry& e : index.entries) {
        const std::string path = EntryPath(folder, e.name);
        failedPath = path;
        if (path.size() >= MAX_PATH)
            return Unpacked::WriteFailed;
        if (e.folder) {
            if (!MakeFolders(path))
                return Unpacked::WriteFailed;
            continue;
        }
        const size_t slash = path.find_last_of('\\');
        if (!MakeFolders(path.substr(0, slash)))
            return Unpacked::WriteFailed;
        CHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out.IsValid())
            return Unpacked::WriteFailed;
        struct Writing {
            HANDLE file;
            unsigned long long* done;
            unsigned long long total;
            CProgress* progress;
        } writing = {out.Get(), &done, index.totalSize, &progress};
        const ExtractStatus status = ExtractZipEntry(
            file.Data(), file.Size(), e,
            [](void* context, const unsigned char* p, size_t n) {
                Writing& w = *static_cast<Writing*>(context);
                DWORD wrote = 0;
                if (!WriteFile(w.file, p, static_cast<DWORD>(n), &wrote, nullptr) || wrote != n)
                    return false;
                *w.done += n;
                w.progress->Update(*w.done, w.total);
                return true;
            },
            &writing);
        if (status == ExtractStatus::Damaged)
            return Unpacked::Damaged;
        if (status == ExtractStatus::SinkFailed)
            return Unpacked::WriteFailed;
    }
    failedPath.clear();
    return Unpacked::Ok;
}

// The archive of the program's own file, checked as a whole; "" when it can
// be used, else what is wrong (for the log).
std::string CheckArchive(const CMappedFile& file, const std::string& self, ZipIndex& index)
{
    if (!file.Data())
        return "cannot read " + self;
    index = ReadZipIndex(file.Data(), file.Size());
    if (index.error != ZipError::None)
        return index.detail;
    if (!FindEntry(index, kSetupEntry))
        return std::string("no ") + kSetupEntry + " in the archive";
    return std::string();
}

unsigned long ExtractOnly(const CMappedFile& file, const ZipIndex& index, const std::string& dirIn)
{
    const std::string dir = WithBackslash(FullPath(dirIn));
    for (const ZipEntry& e : index.entries) {
        const std::string path = EntryPath(dir, e.name);
        if (!e.folder && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return Fail(kStarterCannotExtract,
                        "The setup files cannot be written: " + path + " exists already.", "");
    }
    if (!MakeFolders(dir.substr(0, dir.size() - 1)))
        return Fail(kStarterCannotExtract, "The folder " + dir + " cannot be made.",
                    ErrorText(GetLastError()));
    std::string failed;
    const Unpacked result = Unpack(file, index, dir, failed);
    if (result == Unpacked::Damaged)
        return Fail(kStarterDamaged, kDamagedMessage, failed);
    if (result == Unpacked::WriteFailed)
        return Fail(kStarterCannotExtract, "The setup files cannot be written to " + dir + ".",
                    failed + ": " + ErrorText(GetLastError()));
    g_log.Note("extracted " + NumberText(static_cast<long long>(index.entries.size())) +
               " entries into " + dir);
    return 0;
}

// A job object holds setup.exe and everything it starts, so the clean-up
// can wait for the Java installer too. Windows 2000 on; none on 9x and NT 4.
struct JobCalls {
    typedef HANDLE(WINAPI * CreateFn)(LPSECURITY_ATTRIBUTES, LPCSTR);
    typedef BOOL(WINAPI * AssignFn)(HANDLE, HANDLE);
    typedef BOOL(WINAPI * QueryFn)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD, LPDWORD);
    CreateFn create;
    AssignFn assign;
    QueryFn query;
    JobCalls()
    {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        create = reinterpret_cast<CreateFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "CreateJobObjectA")));
        assign = reinterpret_cast<AssignFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "AssignProcessToJobObject")));
        query = reinterpret_cast<QueryFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "QueryInformationJobObject")));
    }
    bool Available() const { return create && assign && query; }
};

// The processes of the job still running; -1 when it cannot be asked.
long ActiveInJob(const JobCalls& calls, HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    if (!calls.query(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr))
        return -1;
    return static_cast<long>(info.ActiveProcesses);
}

// How long the folder is waited for when no job tells when everything ended.
const DWORD kFreeWaitMs = 60 * 60 * 1000;

unsigned long RunFromFolder(const CMappedFile& file, const ZipIndex& index, const std::string& self,
                            const std::string& arguments)
{
    std::vector<unsigned char> user;
    bool elevated = false;
    const bool nt = IsNtFamily();
    if (nt)
        TokenFacts(user, elevated);
    const std::string base = TempBase(elevated);
    if (base.empty())
        return Fail(kStarterCannotExtract, "The setup finds no temporary folder.", "");

    unsigned long long freeBytes = 0, cluster = 0;
    if (FreeSpace(base, freeBytes, cluster) && freeBytes < RoomNeeded(index, cluster))
        return Fail(kStarterCannotExtract,
                    "There is not enough free space for the setup files in " + base +
                        ". Free " +
                        NumberText(static_cast<long long>(
                            (RoomNeeded(index, cluster) - freeBytes + 1048575) / 1048576)) +
                        " MB and start the setup again.",
                    "");

    // A new folder, never one that exists: with its protection from the
    // start, so nobody can put a file in it before us.
    const std::vector<unsigned char> security = PrivateFolderSecurity(elevated ? std::vector<unsigned char>() : user);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes,
                                      const_cast<unsigned char*>(security.data()), FALSE};
    // Without the user's SID (a token that cannot be read) the user would be
    // locked out: the temporary folder's own protection then.
    const bool protect = nt && (elevated || !user.empty());
    std::string folder;
    DWORD error = 0;
    for (int attempt = 0; attempt < 16 && folder.empty(); ++attempt) {
        unsigned char random[8];
        RandomBytes(random, sizeof random);
        const std::string candidate = base + PrivateFolderName(random, sizeof random);
        if (CreateDirectoryA(candidate.c_str(), protect ? &attributes : nullptr))
            folder = candidate;
        else if ((error = GetLastError()) != ERROR_ALREADY_EXISTS)
            break;
    }
    if (folder.empty())
        return Fail(kStarterCannotExtract, "The setup cannot make its folder in " + base + ".",
                    ErrorText(error));
    g_log.Note("private folder " + folder + (elevated ? " (elevated run)" : ""));

    std::string failed;
    const DWORD started = GetTickCount();
    const Unpacked unpacked = Unpack(file, index, folder + "\\", failed);
    if (unpacked != Unpacked::Ok) {
        error = GetLastError();
        RemoveTree(folder, true);
        if (unpacked == Unpacked::Damaged)
            return Fail(kStarterDamaged, kDamagedMessage, failed);
        return Fail(kStarterCannotExtract, "The setup files cannot be written to " + folder + ".",
                    failed + ": " + ErrorText(error));
    }
    g_log.Note("extracted " + NumberText(static_cast<long long>(index.entries.size())) +
               " entries, " + NumberText(static_cast<long long>(index.totalSize)) + " bytes, in " +
               NumberText(GetTickCount() - started) + " ms");

    // Everything started from here learns where the one-file program is.
    SetEnvironmentVariableA(kOneFileVariable, self.c_str());
    const std::string program = folder + "\\" + kSetupEntry;
    std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    STARTUPINFOA mine = {};
    mine.cb = sizeof mine;
    GetStartupInfoA(&mine);
    if (mine.dwFlags & STARTF_USESHOWWINDOW) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = mine.wShowWindow;
    }
    // A dry run reports on the console or the output it was given.
    BOOL inherit = FALSE;
    if (g_modes.dryRun) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (out && out != INVALID_HANDLE_VALUE) {
            startup.dwFlags |= STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = out;
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
            inherit = TRUE;
        } else {
            typedef BOOL(WINAPI * AttachFn)(DWORD);
            const auto attach = reinterpret_cast<AttachFn>(reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleA("kernel32.dll"), "AttachConsole")));
            if (attach)
                attach(static_cast<DWORD>(-1));  // ATTACH_PARENT_PROCESS
        }
    }

    // Where the desktop's own process is started on demand (Wine), the
    // first program to ask for the desktop starts it as its child: asked
    // here, it is not setup.exe's child and stays out of the job.
    GetDesktopWindow();
    const JobCalls calls;
    CHandle job(calls.Available() ? calls.create(nullptr, nullptr) : nullptr);
    PROCESS_INFORMATION process = {};
    g_log.Note("start " + commandLine + " in " + folder);
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, inherit,
                        job.Get() ? CREATE_SUSPENDED : 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        error = GetLastError();
        RemoveTree(folder, true);
        return Fail(kStarterNotStarted, std::string("The setup program could not be started."),
                    ErrorText(error));
    }
    CHandle thread(process.hThread), running(process.hProcess);
    // A job inside a job is refused before Windows 8: then the folder is
    // waited for instead.
    if (job.Get() && !calls.assign(job.Get(), running.Get())) {
        g_log.Note("no job object for the setup (" + ErrorText(GetLastError()) +
                   "); the folder is waited for");
        job.Close();
    }
    ResumeThread(thread.Get());
    thread.Close();
    WaitForSingleObject(running.Get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(running.Get(), &exitCode);
    running.Close();
    g_log.Note(std::string(kSetupEntry) + " ended with exit code " +
               NumberText(static_cast<long long>(exitCode)));

    if (IsRelative(g_modes.logFile) && !g_modes.logFile.empty())
        g_log.Append(folder + "\\" + g_modes.logFile);

    if (KeepsFolder(exitCode)) {
        g_log.Note("restart pending: " + folder + " is kept for the resumed run");
        return exitCode;
    }
    if (job.Get()) {
        // The Java installer may still run from the folder.
        long active;
        bool told = false;
        // Bounded too: a program that stays (a tray helper) keeps the folder
        // until the next restart rather than the starter for ever.
        for (DWORD waited = 0; (active = ActiveInJob(calls, job.Get())) > 0 && waited < kFreeWaitMs;
             waited += 250) {
            if (!told)
                g_log.Note("waiting for " + NumberText(active) +
                           " program(s) started from the folder");
            told = true;
            Sleep(250);
        }
    }
    // Without a job, until the folder is free; with one, a little longer for
    // a program that left the job and may still hold a file.
    const DWORD limit = job.Get() ? 10000 : kFreeWaitMs;
    for (DWORD waited = 0; waited < limit && !RemoveTree(folder, false); waited += 500)
        Sleep(500);
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
        RemoveTree(folder, true);
    else
        g_log.Note("removed " + folder);
    return exitCode;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    LockDllSearchOrder();
    const std::string self = ModulePath();
    const std::string arguments = ArgumentsAfterProgram(GetCommandLineA());
    const ExtractRequest extract = ReadExtractRequest(arguments);

    CMappedFile file;
    file.Open(self);
    ZipIndex index;
    const std::string problem = CheckArchive(file, self, index);

    // The setup's own log and modes, as it will read them, for the starter's
    // events too. Before the archive is known, only the command line tells.
    std::string ini;
    if (problem.empty()) {
        const ZipEntry* entry = FindEntry(index, "setup.ini");
        if (entry)
            ExtractZipEntry(file.Data(), file.Size(), *entry, ini);
    }
    g_modes = ReadStarterModes(ini, arguments, ExpandEnvironment);
    if (!g_modes.logFile.empty())
        g_log.SetPath(FullPath(g_modes.logFile));
    g_log.Note("started as " + self);

    if (!problem.empty())
        return static_cast<int>(Fail(kStarterDamaged, kDamagedMessage, problem));
    if (extract.asked) {
        if (extract.dir.empty())
            return static_cast<int>(
                Fail(10, "The option -extract needs the folder to write the setup files into.", ""));
        return static_cast<int>(ExtractOnly(file, index, extract.dir));
    }
    return static_cast<int>(RunFromFolder(file, index, self, arguments));
}
