// The starter of a one-file setup: the small program in front of the medium's
// archive. It checks the archive, unpacks it into a new private folder, runs
// the medium's setup.exe from there with the command line it was given, and
// removes the folder when everything started from it has ended. The
// decisions are in StarterRules and ZipArchive; this is the Win32 shell.
#include "app/EffectRules.h"
#include "framework/Handles.h"
#include "framework/SystemLibrary.h"
#include "pack/ArchiveSeal.h"
#include "pack/StarterFiles.h"
#include "pack/StarterRules.h"
#include "pack/StarterTexts.h"
#include "pack/ZipArchive.h"

#include <windows.h>

#include <algorithm>

namespace {

CStarterLog g_log;
StarterModes g_modes;

// The run's user (the token's SID), whether it is elevated, the folder its
// private folders go in ("" for none), and whether the program is the copy
// a restart resumed with.
std::vector<unsigned char> g_user;
bool g_elevated;
std::wstring g_base;
bool g_resumed;

// The private copy of the download (the NT family), the folder it lies in,
// and whether a restart runs it (it then stays).
std::wstring g_copy;
std::wstring g_copyFolder;
bool g_copyKept;

// The texts of the language chosen among those setup-pack wrote, where
// each begins in the resource (0: the English built in).
const unsigned char* g_textData;
size_t g_textAt[static_cast<size_t>(StarterText::Count)];

std::wstring Text(StarterText id)
{
    const size_t i = static_cast<size_t>(id);
    return g_textAt[i] ? StarterTextAt(g_textData, g_textAt[i]) : Widen(StarterEnglish(id));
}

// The user's interface language (Windows 2000 on), else the user's locale.
unsigned UiLanguage()
{
    typedef LANGID(WINAPI * LanguageFn)();
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto language = reinterpret_cast<LanguageFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserDefaultUILanguage")));
    if (!language)
        language = reinterpret_cast<LanguageFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserDefaultLangID")));
    return language ? language() : 0;
}

void ChooseTexts(const std::string& setting)
{
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kStarterTextsResource), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    g_textData = static_cast<const unsigned char*>(data);
    if (!data || !ChooseStarterTexts(g_textData, SizeofResource(nullptr, found), setting, UiLanguage(),
                                     g_textAt))
        return;
    // Windows 95 to Me show a text in the code page, and so does the
    // progress window (an ANSI window) everywhere: one it cannot hold is
    // shown in English rather than as question marks.
    for (size_t i = 0; i < static_cast<size_t>(StarterText::Count); ++i) {
        if (WideCalls() && i != static_cast<size_t>(StarterText::Progress))
            continue;
        BOOL lost = FALSE;
        WideCharToMultiByte(CP_ACP, 0, Text(static_cast<StarterText>(i)).c_str(), -1, nullptr, 0,
                            nullptr, &lost);
        if (lost)
            g_textAt[i] = 0;
    }
}

// A line of the log about a file or folder: before, a blank, the path, after.
void Note(const char* before, const std::wstring& path, const std::string& after = std::string())
{
    g_log.Note(before + (' ' + Utf8(path)) + after);
}

// A message to the user and its line in the log.
unsigned long Fail(unsigned long code, const std::wstring& text, const std::string& detail)
{
    g_log.Note(Utf8(text) + (detail.empty() ? "" : " (" + detail + ")") + "; exit code " +
               NumberText(static_cast<long long>(code)));
    if (!g_modes.Silent())
        ShowMessage(text, Text(StarterText::Title), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return code;
}

unsigned long Fail(unsigned long code, StarterText text, const std::string& detail)
{
    return Fail(code, Text(text), detail);
}

unsigned long Fail(unsigned long code, StarterText text, const std::wstring& folder,
                   const std::string& detail)
{
    return Fail(code, FillStarterText(Text(text), L"folder", folder), detail);
}

// A window's text, wide where the system has the wide calls.
void SetText(HWND window, const std::wstring& text)
{
    if (WideCalls())
        SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    else
        SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Narrow(text).c_str()));
}

std::string ErrorText(DWORD error)
{
    return "error " + NumberText(static_cast<long long>(error));
}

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

// A small window that tells what is happening while the archive is
// unpacked, shown once that takes longer than a moment.
class CProgress : public UnpackProgress {
public:
    explicit CProgress(bool silent) : m_silent(silent), m_start(GetTickCount()) {}
    ~CProgress()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    void Update(unsigned long long done, unsigned long long total) override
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
                SetText(m_window, Text(StarterText::Title));
            m_percent = -1;
        }
        if (m_window && percent != m_percent) {
            m_percent = percent;
            // A STATIC window's caption is its text: the title bar is drawn
            // from the same string, so the text goes in by message.
            SetText(m_window, FillStarterText(Text(StarterText::Progress), L"percent",
                                              Widen(NumberText(percent))));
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

// setup-pack writes the SHA-256 of the archive after the marker, before the
// program is signed: read from the image the system mapped, it says which
// archive this program was built with, whatever lies at its path now.
// Behind the digest, the name of a medium's setup program that is not
// setup.exe.
extern "C" const volatile unsigned char g_archiveSeal[kSealSize + kSealNameSize] = {
    'O', 'N', 'E', '-', 'F', 'I', 'L', 'E', ' ', 'S', 'E', 'A', 'L', ' ', 'v', '2'};

// The medium's setup program.
char g_setup[kSealNameSize] = "setup.exe";

// The archive of the program's own file, checked as a whole and against the
// seal; "" when it can be used, else what is wrong (for the log).
std::string CheckArchive(CFileWindow& file, ZipIndex& index)
{
    index = ReadZipIndex(file);
    if (index.error != ZipError::None)
        return index.detail;
    if (!FindZipEntry(index, g_setup))
        return std::string("no ") + g_setup + " in the archive";
    unsigned char digest[32];
    if (!ArchiveDigest(file, index, digest))
        return "the archive cannot be read";
    bool same = true, sealed = false;
    for (size_t i = 0; i < 32; ++i) {
        const unsigned char stored = g_archiveSeal[kSealMarkerSize + i];
        sealed = sealed || stored != 0;
        same = same && stored == digest[i];
    }
    if (!sealed)
        return "the starter carries no seal of an archive";
    if (!same)
        return "the archive is not the one this program was built with";
    return std::string();
}

unsigned long ExtractOnly(CFileWindow& file, const ZipIndex& index, const std::wstring& dirIn)
{
    const std::wstring dir = WithBackslash(FullPath(dirIn));
    for (const ZipEntry& e : index.entries) {
        std::wstring path = dir;
        for (char c : e.name)
            path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        if (!e.folder && Attributes(path) != INVALID_FILE_ATTRIBUTES)
            return Fail(kStarterCannotExtract, FillStarterText(Text(StarterText::FileExists), L"file", path),
                        "");
    }
    if (!MakeFolders(dir.substr(0, dir.size() - 1)))
        return Fail(kStarterCannotExtract, StarterText::CannotMakeFolder, dir, ErrorText(GetLastError()));
    std::wstring failed;
    DWORD error = 0;
    CProgress progress(g_modes.Silent());
    const Unpacked result = Unpack(file, index, dir, true, &progress, failed, error);
    if (result == Unpacked::Damaged)
        return Fail(kStarterDamaged, StarterText::Damaged, Utf8(failed));
    if (result == Unpacked::WriteFailed)
        return Fail(kStarterCannotExtract, StarterText::CannotWrite, dir,
                    Utf8(failed) + ": " + ErrorText(error));
    if (result == Unpacked::Link)
        return Fail(kStarterCannotExtract,
                    FillStarterText(Text(StarterText::LinkInFolder), L"folder", dir, L"file", failed),
                    "");
    g_log.Note("extracted " + NumberText(static_cast<long long>(index.entries.size())) +
               " entries into " + Utf8(dir));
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

// How long the folder is waited for when the job still runs programs.
const DWORD kFreeWaitMs = 60 * 60 * 1000;

// Waits until nothing of the job runs, for at most kFreeWaitMs; true when
// nothing does.
bool WaitForEmptyJob(const JobCalls& calls, HANDLE job)
{
    long active;
    bool told = false;
    for (DWORD waited = 0; (active = ActiveInJob(calls, job)) > 0 && waited < kFreeWaitMs;
         waited += 250) {
        if (!told)
            g_log.Note("waiting for " + NumberText(active) + " program(s) started from the folder");
        told = true;
        Sleep(250);
    }
    return active == 0;
}

// The folder at the next restart, as a whole; logged either way.
void RemoveAtNextRestart(const std::wstring& folder, const char* why)
{
    RemovalCount count;
    if (RemoveTree(folder, Removal::AtRestart, count))
        Note(why, folder, " is left whole and removed at the next restart");
    else
        Note(why, folder,
             " is left whole; Windows cannot remove it at the next restart (" + ErrorText(count.error) +
                 "): remove it when the setup has ended");
}

// The folder now, once nothing runs from it; what cannot go now goes at the
// next restart.
void RemoveNow(const std::wstring& folder)
{
    RemovalCount count;
    // A program that has just ended may hold a file a moment longer (a
    // virus scanner too): a few more tries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        count = RemovalCount();
        if (RemoveTree(folder, Removal::Now, count)) {
            Note("removed", folder);
            return;
        }
        Sleep(500);
    }
    count = RemovalCount();
    RemoveTree(folder, Removal::NowElseRestart, count);
    g_log.Note("cannot remove " + NumberText(static_cast<long long>(count.left)) + " entries of " +
               Utf8(folder) + " (" + ErrorText(count.error) + ")" +
               (count.lost ? "; remove them when the setup has ended"
                           : "; they are removed at the next restart"));
}

// The value setup.exe writes for the run after a restart (a program path in
// one word), and the key it and installers write such entries under.
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const wchar_t kResumeValue[] = L"RestartAfterReboot";

// The registry's wide calls, looked up: Windows 95 lacks them.
struct WideRegistry {
    typedef LONG(WINAPI * EnumFn)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    typedef LONG(WINAPI * SetFn)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    EnumFn enumerate;
    SetFn set;
    WideRegistry()
    {
        const HMODULE advapi = GetModuleHandleA("advapi32.dll");
        enumerate = reinterpret_cast<EnumFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegEnumValueW")));
        set = reinterpret_cast<SetFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegSetValueExW")));
    }
    bool Available() const { return WideCalls() && enumerate && set; }
};

// A new folder below base, named prefix and random digits, never one that
// exists: with its protection from the start, so that nobody can put a file
// in it before us. "" when none can be made (error tells why).
std::wstring NewFolder(const std::wstring& base, const char* prefix, SECURITY_ATTRIBUTES* security,
                       DWORD& error)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[8];
        RandomBytes(random, sizeof random);
        const std::wstring candidate = base + Widen(PrivateFolderName(random, sizeof random, prefix));
        if (MakeFolder(candidate, security))
            return candidate;
        if ((error = GetLastError()) != ERROR_ALREADY_EXISTS)
            break;
    }
    return std::wstring();
}

// The protection of a folder of the run: the user (none: left out; else
// with that access), Administrators and SYSTEM. Where the token could not be
// read the user would be locked out: then the folder's own (security stays
// null).
struct FolderSecurity {
    std::vector<unsigned char> descriptor;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    SECURITY_ATTRIBUTES* security = nullptr;
    FolderSecurity(const std::vector<unsigned char>& user, uint32_t access)
        : descriptor(PrivateFolderSecurity(user, access))
    {
        attributes.lpSecurityDescriptor = descriptor.data();
        if (WideCalls() && (g_elevated || !g_user.empty()))
            security = &attributes;
    }
};

// Every RunOnce entry (the machine's and the user's) that runs the one-file
// program where it was started (or, resumed, the copy it runs from), or the
// setup program in the private folder, runs the private copy of the
// one-file program after this, which then stays: the download folder can be
// written by the user (and other users), and the private folder goes; the
// copy lies in a folder only Administrators and SYSTEM (a run that is not
// elevated: the user too) can change. The entries are read and written in
// wide text, so that any folder name survives. resume receives setup.exe's
// RestartAfterReboot entry as it stands afterwards.
void ProtectResumeEntries(const std::wstring& folder, const std::wstring& self, CFileWindow& file,
                          std::string& resume)
{
    const WideRegistry registry;
    if (!registry.Available())
        return;
    const std::wstring setup = folder + L"\\" + Widen(g_setup);
    const std::wstring forms[] = {self, ShortForm(self), setup, ShortForm(setup)};
    bool found = false;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, kRunOnceKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            continue;
        wchar_t name[256], data[2048];
        for (DWORD i = 0;; ++i) {
            DWORD nameSize = 256, type = 0, size = sizeof data - sizeof(wchar_t);
            const LONG result =
                registry.enumerate(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
                continue;
            data[size / sizeof(wchar_t)] = L'\0';
            // setup.exe's own entry: the machine's first, as it writes it.
            const bool taken = !found && !lstrcmpiW(name, kResumeValue);
            found = found || taken;
            std::wstring command = data, rest;
            if (CommandRuns(command, forms, 4, rest)) {
                g_copyKept = g_copyKept || (!g_copy.empty() && file.Keep());
                const std::wstring now = CommandOf(g_copy, rest);
                if (g_copyKept &&
                    registry.set(key, name, 0, type, reinterpret_cast<const BYTE*>(now.c_str()),
                                 static_cast<DWORD>((now.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS)
                    command = now;
                g_log.Note("the RunOnce entry " + Utf8(name) + ": the restart resumes with " + Utf8(command));
            }
            if (taken)
                resume = Utf8(command);
        }
        RegCloseKey(key);
    }
}

// The copy a restart resumed with, once no entry runs it again, and its
// folder. Windows keeps the file of a running program: what cannot go now
// goes at the next restart.
void RemoveResumeCopy(const std::wstring& self)
{
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\'));
    const bool now = DeleteFileW(self.c_str()) && RemoveDirectoryW(folder.c_str());
    if (!now) {
        MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    Note("the resumed copy", self, now ? " is removed" : " goes at the next restart");
}

// A run that ended with a restart: the resume entry decides whether the
// folder is still needed after it.
void AfterRestartExit(const std::wstring& folder, const std::string& resume, const JobCalls& calls,
                      HANDLE job)
{
    std::vector<std::string> forms = {Utf8(folder), Utf8(ShortForm(folder))};
    ResumeNeeds needs = DecideResume(resume, forms, g_setup);
    if (needs == ResumeNeeds::SetupInside) {
        // It was not changed to run the copy: the folder stays for it.
        Note("the resume entry cannot be changed:", folder, " is kept");
        needs = ResumeNeeds::OtherInside;
    }
    if (needs == ResumeNeeds::OtherInside) {
        Note("restart pending:", folder, " is kept for " + resume + "; remove it when the resumed setup has ended");
        return;
    }
    // Not needed after the restart, but an installer may have left files
    // in it to be moved into place at the restart: removed after those.
    RemovalCount count;
    if (RemoveTree(folder, Removal::AtRestart, count)) {
        Note("restart pending:", folder, " is removed at the restart");
        return;
    }
    // Windows 95 to Me cannot schedule it, and their installers move files
    // into place at a restart by other means: the folder stays there.
    if (!WideCalls()) {
        Note("restart pending:", folder, " is kept; remove it when the setup has ended");
        return;
    }
    // Without the right to do that (no administrator), no installer had it
    // either: the folder goes now, once nothing runs from it.
    if (job && !WaitForEmptyJob(calls, job)) {
        RemoveAtNextRestart(folder, "programs started from the folder still run");
        return;
    }
    RemoveNow(folder);
}

// Not enough room for need bytes in the folder: the message that says how
// much to free.
unsigned long NoSpace(const std::wstring& folder, unsigned long long need, unsigned long long freeBytes)
{
    return Fail(kStarterCannotExtract,
                FillStarterText(Text(StarterText::NoSpace), L"folder", folder, L"megabytes",
                                Widen(NumberText(static_cast<long long>(
                                    ((need > freeBytes ? need - freeBytes : 1) + 1048575) / 1048576)))),
                "");
}

unsigned long RunFromFolder(CFileWindow& file, const ZipIndex& index, const std::wstring& self,
                            const std::wstring& arguments)
{
    const bool nt = WideCalls();
    const std::wstring& base = g_base;
    if (base.empty())
        return Fail(kStarterCannotExtract, StarterText::NoTempFolder, "");

    unsigned long long freeBytes = 0, cluster = 0;
    if (FreeSpace(base, freeBytes, cluster) && freeBytes < RoomNeeded(index, cluster))
        return NoSpace(base, RoomNeeded(index, cluster), freeBytes);

    FolderSecurity protection(g_elevated ? std::vector<unsigned char>() : g_user, kFileAllAccess);
    DWORD error = 0;
    const std::wstring folder = NewFolder(base, "setup-", protection.security, error);
    if (folder.empty())
        return Fail(kStarterCannotExtract, StarterText::CannotMakeOwnFolder, base, ErrorText(error));
    Note("private folder", folder, g_elevated ? " (elevated run)" : "");

    std::wstring failed;
    const DWORD started = GetTickCount();
    Unpacked unpacked;
    {
        CProgress progress(g_modes.Silent());
        unpacked = Unpack(file, index, folder + L"\\", false, &progress, failed, error);
    }
    if (unpacked != Unpacked::Ok) {
        RemovalCount count;
        RemoveTree(folder, Removal::NowElseRestart, count);
        if (unpacked == Unpacked::Damaged)
            return Fail(kStarterDamaged, StarterText::Damaged, Utf8(failed));
        return Fail(kStarterCannotExtract, StarterText::CannotWrite, folder,
                    Utf8(failed) + ": " + ErrorText(error));
    }
    g_log.Note("extracted " + NumberText(static_cast<long long>(index.entries.size())) +
               " entries, " + NumberText(static_cast<long long>(index.totalSize)) + " bytes, in " +
               NumberText(GetTickCount() - started) + " ms");
    // A log the starter refused: the reason heads setup.exe's own log.
    if (!g_log.Refusal().empty() && IsRelativePath(g_modes.logFile)) {
        CStarterLog inside;
        inside.SetPath(folder + L"\\" + Widen(g_modes.logFile));
        inside.Note(g_log.Refusal());
    }

    // Everything started from here learns where the one-file program is.
    if (nt)
        SetEnvironmentVariableW(Widen(kOneFileVariable).c_str(), self.c_str());
    else
        SetEnvironmentVariableA(kOneFileVariable, Utf8(self).c_str());
    const std::wstring program = folder + L"\\" + Widen(g_setup);
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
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
    g_log.Note("start " + Utf8(commandLine) + " in " + Utf8(folder));
    auto start = [&](DWORD flags) {
        if (nt)
            return CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, inherit, flags,
                                  nullptr, folder.c_str(), &startup, &process) != FALSE;
        STARTUPINFOA narrow = {};
        narrow.cb = sizeof narrow;
        narrow.dwFlags = startup.dwFlags;
        narrow.wShowWindow = startup.wShowWindow;
        narrow.hStdInput = startup.hStdInput;
        narrow.hStdOutput = startup.hStdOutput;
        narrow.hStdError = startup.hStdError;
        std::string line = Utf8(commandLine);
        return CreateProcessA(Utf8(program).c_str(), &line[0], nullptr, nullptr, inherit, flags,
                              nullptr, Utf8(folder).c_str(), &narrow, &process) != FALSE;
    };
    // Inside a job of its own (Windows 7 runs programs started from Explorer
    // in one), setup.exe leaves it where that job allows, so that it can
    // join ours.
    const DWORD suspended = job.Get() ? CREATE_SUSPENDED : 0;
    bool created = job.Get() && start(suspended | CREATE_BREAKAWAY_FROM_JOB);
    if (!created)
        created = start(suspended);
    if (!created) {
        error = GetLastError();
        RemovalCount count;
        RemoveTree(folder, Removal::NowElseRestart, count);
        return Fail(kStarterNotStarted, StarterText::NotStarted, ErrorText(error));
    }
    CHandle thread(process.hThread), running(process.hProcess);
    if (job.Get() && !calls.assign(job.Get(), running.Get())) {
        g_log.Note("no job object for the setup (" + ErrorText(GetLastError()) + ")");
        job.Close();
    }
    ResumeThread(thread.Get());
    thread.Close();
    WaitForSingleObject(running.Get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(running.Get(), &exitCode);
    running.Close();
    // setup.exe's own lines (a log named relative to its folder) go in
    // where they were written, before the line that it ended.
    if (IsRelativePath(g_modes.logFile) && !g_modes.logFile.empty())
        g_log.Append(folder + L"\\" + Widen(g_modes.logFile));
    g_log.Note(std::string(g_setup) + " ended with exit code " +
               NumberText(static_cast<long long>(exitCode)));

    std::string resume;
    if (KeepsFolder(exitCode)) {
        ProtectResumeEntries(folder, self, file, resume);
        AfterRestartExit(folder, resume, calls, job.Get());
    } else {
        // Nothing is removed while a program started from the folder may
        // still need it (the Java installer runs on after setup.exe): only
        // once the job is empty. Without a job nothing tells when that is:
        // the folder is left whole for the next restart.
        const bool ended = job.Get() && WaitForEmptyJob(calls, job.Get());
        ProtectResumeEntries(folder, self, file, resume);
        if (ended)
            RemoveNow(folder);
        else
            RemoveAtNextRestart(folder, job.Get() ? "programs started from the folder still run after an hour"
                                                  : "no job object tells when the programs started from the folder end");
    }
    if (g_resumed)
        RemoveResumeCopy(self);
    return exitCode;
}

// The download read into a private copy next to where its folder will go,
// and its archive checked there: what is checked is what is unpacked.
// Windows 95 to Me read the download itself. code 0: ready; else the run
// ends with it and the message (detail: for the log).
struct Opened {
    unsigned long code = 0;
    StarterText text = StarterText::Damaged;
    std::string detail;
    unsigned long long need = 0, freeBytes = 0;  // NoSpace
};

Opened OpenArchive(const std::wstring& self, CFileWindow& file, ZipIndex& index)
{
    Opened result;
    if (!WideCalls()) {
        if (!file.Open(self))
            result.detail = "cannot read " + Utf8(self) + " (" + ErrorText(GetLastError()) + ")";
    } else if (g_base.empty()) {
        result.text = StarterText::NoTempFolder;
    } else {
        // Read sharing only: nobody writes, renames or deletes the download
        // while it is read.
        CHandle download(OpenFile(self, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
        DWORD error = download.IsValid() ? 0 : GetLastError();
        // A folder of its own, in which a restart may run it: an elevated
        // user reads it without elevation too (the entries of the user's own
        // run so).
        FolderSecurity protection(g_user, g_elevated ? kFileReadExecute : kFileAllAccess);
        if (!error)
            g_copyFolder = NewFolder(g_base, kResumeFolderPrefix, protection.security, error);
        if (!g_copyFolder.empty()) {
            g_copy = g_copyFolder + self.substr(self.find_last_of(L'\\'));
            if (!file.OpenCopy(download.Get(), g_copy, nullptr))
                error = GetLastError();
        }
        unsigned long long cluster = 0;
        if (!download.IsValid()) {
            result.detail = "cannot read " + Utf8(self) + " (" + ErrorText(error) + ")";
        } else if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
            result.text = StarterText::NoSpace;
            DWORD high = 0;
            result.need = GetFileSize(download.Get(), &high);
            result.need |= static_cast<unsigned long long>(high) << 32;
            FreeSpace(g_base, result.freeBytes, cluster);
        } else if (error) {
            result.text = StarterText::CannotMakeOwnFolder;
            result.detail = ErrorText(error);
        }
    }
    if (result.text != StarterText::Damaged || !result.detail.empty()) {
        result.code = result.text == StarterText::Damaged ? kStarterDamaged : kStarterCannotExtract;
        return result;
    }
    result.detail = CheckArchive(file, index);
    if (!result.detail.empty())
        result.code = kStarterDamaged;
    return result;
}

}  // namespace

// The end of a run that cannot go on: see StarterTerminate.cpp.
[[noreturn]] void StarterAbnormalEnd(const char* why) noexcept
{
    EndAbnormally(g_log.Path(), why);
}

// The shipped starter begins here rather than in the C runtime's start-up
// code (see CMakeLists.txt): it splits no command line, sets up no
// floating point, thread-local data or signal handlers, and uses none of
// that. msvcrt.dll sets itself up as it is loaded; the global constructors
// run first, as the runtime would run them.
extern "C" void __main();

#ifdef SETUP_STARTER_OWN_ENTRY
// What is registered to run at exit: nothing is, the process ends with
// ExitProcess and has nothing to tidy. The runtime's own would come through
// a fix-up its start-up code applies.
extern "C" int atexit(void (*)())
{
    return 0;
}
#endif

extern "C" void WINAPI StarterStart()
{
    __main();
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT)));
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    LockDllSearchOrder();
    const std::wstring self = OwnPath();
    // The command line as given, for setup.exe; its ANSI form as setup.exe
    // will read it, for the modes and -extract.
    const std::string ansiArguments = ArgumentsAfterProgram(GetCommandLineA());
    const std::wstring arguments = WideCalls() ? ArgumentsAfterProgram(std::wstring(GetCommandLineW()))
                                               : Widen(ansiArguments);
    // -extract's folder as typed, in any script (the ANSI form approximates):
    // read from the command line in UTF-8 on the NT family.
    const ExtractRequest extract = ReadExtractRequest(WideCalls() ? Utf8(arguments) : ansiArguments);

    // A renamed setup program, as setup-pack wrote it behind the digest.
    if (g_archiveSeal[kSealSize])
        for (size_t i = 0; i + 1 < kSealNameSize; ++i)  // the last stays NUL
            g_setup[i] = static_cast<char>(g_archiveSeal[kSealSize + i]);

    if (WideCalls())
        TokenFacts(g_user, g_elevated);
    g_base = TempBase(g_elevated, g_user);
    // A copy a restart resumes with lies below one of the two bases.
    g_resumed = WideCalls() && IsResumeCopy(Utf8(self), {Utf8(g_base), Utf8(TempBase(!g_elevated, g_user))});
    CFileWindow file;
    ZipIndex index;
    Opened opened;
    if (!IsSetupProgramName(g_setup)) {
        opened.code = kStarterDamaged;
        opened.detail = "the seal names no setup program";
    } else {
        opened = OpenArchive(self, file, index);
    }

    // The setup's own log and modes, as it will read them, for the starter's
    // events too. Before the archive is known, only the command line tells.
    std::string ini;
    if (!opened.code) {
        std::string name = g_setup;
        name.replace(name.size() - 3, 3, "ini");
        const ZipEntry* entry = FindZipEntry(index, name.c_str());
        if (entry)
            ExtractZipEntry(file, *entry, ini);
    }
    g_modes = ReadStarterModes(ini, ansiArguments, ExpandEnvironment);
    // A download it cannot read speaks the user's language, among those it has.
    ChooseTexts(!opened.code || !g_modes.language.empty() ? g_modes.language : "auto");
    if (!g_modes.logFile.empty())
        g_log.SetPath(FullPath(Widen(g_modes.logFile)));
    g_log.Note("started as " + Utf8(self));

    unsigned long code;
    if (opened.text == StarterText::NoSpace)
        code = NoSpace(g_base, opened.need, opened.freeBytes);
    else if (opened.code)
        code = Fail(opened.code, opened.text, g_base, opened.detail);
    else if (extract.asked && extract.dir.empty())
        code = Fail(10, StarterText::ExtractNeedsFolder, "");
    else if (extract.asked)
        code = ExtractOnly(file, index, WideCalls() ? FromUtf8(extract.dir) : Widen(extract.dir));
    else
        code = RunFromFolder(file, index, self, arguments);
    // The copy goes as it closes, and its folder after it, unless a restart
    // runs it.
    file.Close();
    if (!g_copyKept && !g_copyFolder.empty())
        RemoveDirectoryW(g_copyFolder.c_str());
    return static_cast<int>(code);
}
