/*
 * Gathers the Java runtimes registered on the machine, adds the one JAVA_HOME names, and then
 * examines each home on disk. DiscoverRuntimes drives this: Collect lists the subkeys for one
 * registry source and layout, and Inspect afterwards fills in launchers, version and architecture.
 * Registry paths come through CJvmLocator::ReadPathValue and TidyPath, so homes reach Inspect
 * without quotes or closing backslashes. DescribeJavaHome gives a single folder the same treatment
 * without the registry.
 */
#include "java/RuntimeDiscovery.h"

#include "config/RegistryKey.h"
#include "framework/Handles.h"
#include "java/JvmLocator.h"
#include "probe/FileVersionInfo.h"

#include <cstdlib>

namespace {

// The view values are combined directly with KEY_READ when keys are opened, so they must equal the
// Windows flags.
static_assert(kView64 == KEY_WOW64_64KEY && kView32 == KEY_WOW64_32KEY, "registry views");

bool FileIsThere(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A folder with the name of the file does not count.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first bytes of a file (at most limit); empty when it cannot be read.
std::string ReadHead(const std::string& path, DWORD limit)
{
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return std::string();
    // Sized for the full limit and then cut to what was read; a failed read counts as zero bytes.
    std::string data(limit, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), &data[0], limit, &read, nullptr))
        read = 0;
    data.resize(read);
    return data;
}

std::string TidyPath(std::string path)
{
    // Both quotes must be there, and the length test keeps a lone quote from serving as both.
    if (path.size() >= 2 && path[0] == '"' && path[path.size() - 1] == '"')
        path = path.substr(1, path.size() - 2);
    // By character: on double-byte code pages a backslash byte can be the
    // second half of a character.
    while (!path.empty()) {
        const char* begin = path.c_str();
        // CharPrevA gives the start of the last character. For a double-byte one that is two bytes
        // before the end, so the loop stops there. "C:\jre\\" loses both closing backslashes, and
        // "C:\" becomes "C:", to which Inspect adds "\bin\".
        const char* last = CharPrevA(begin, begin + path.size());
        if (last != begin + path.size() - 1 || *last != '\\')
            break;
        path.erase(path.size() - 1);
    }
    return path;
}

// Every runtime a layout registers under one root and view.
void Collect(const RegistrySource& source, const RegistryLayout& layout,
             std::vector<RuntimeCandidate>& found)
{
    const HKEY root = source.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    CRegistryKey key;
    if (key.Open(root, layout.key, KEY_READ | source.view) != ERROR_SUCCESS)
        return;
    char name[256];
    for (DWORD index = 0;; ++index) {
        // The call replaces this with the length of the name, so it is reset on every turn.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return;
        RuntimeCandidate c;
        c.families = layout.family;
        c.machine = source.machine;
        c.arch = source.arch;
        c.version = ParseJavaVersion(name);
        // One subkey can give up to two candidates, one for each suffix that is set. Home and
        // origin are overwritten for each, while the version parsed from the subkey's name serves
        // both.
        for (const char* suffix : {layout.suffix, layout.suffix2}) {
            if (!suffix)
                continue;
            const std::string path = std::string(layout.key) + "\\" + name + suffix;
            c.home = ReadRegistryPath(root, source.view, path, layout.value);
            c.origin = source.name + path;
            if (!c.home.empty())
                AddRuntimeCandidate(found, c);
        }
    }
}

// Looks at the home on disk: launchers, the release file, and only when
// they leave the version or the architecture open, java.exe itself.
void Inspect(RuntimeCandidate& c)
{
    const std::string bin = c.home + "\\bin\\";
    if (!c.home.empty() && !IsLauncherStub(c.home)) {
        c.hasJavaw = FileIsThere(bin + "javaw.exe");
        c.hasJava = FileIsThere(bin + "java.exe");
    }
    ReleaseFacts release;
    // With neither launcher present this still names javaw.exe, but the return below comes before
    // it is used.
    const std::string launcher = bin + (c.hasJava ? "java.exe" : "javaw.exe");
    if (c.hasJavaw || c.hasJava) {
        c.hasJavac = FileIsThere(bin + "javac.exe");
        release = ParseReleaseFile(ReadHead(c.home + "\\release", 65536));
    }
    // Must come before the two tests below, which look at the launcher only for what is still
    // unknown.
    ApplyRelease(c, release);
    if (!c.hasJavaw && !c.hasJava)
        return;
    VS_FIXEDFILEINFO f;
    // The version is four 16-bit numbers in two 32-bit fields: 0x00080000 in the first field gives
    // 8 and 0.
    if (!c.version.Known() && ReadFixedFileInfo(launcher, f))
        c.version = JavaVersionFromFileVersion(HIWORD(f.dwFileVersionMS), LOWORD(f.dwFileVersionMS),
                                               HIWORD(f.dwFileVersionLS), LOWORD(f.dwFileVersionLS));
    if (c.arch == JavaArch::Unknown)
        c.arch = ArchFromPeMachine(PeMachineOf(ReadHead(launcher, 4096)));
}

}  // namespace

bool IsWindows64()
{
#ifdef _WIN64
    return true;
#else
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    // Looked up at run time, since a kernel32.dll without this function would otherwise keep the
    // program from loading.
    const IsWow64ProcessFn isWow64 = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    // A 32-bit process that runs under WOW64 means a 64-bit Windows. A missing function or a
    // failed call counts as 32-bit.
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
#endif
}

std::string ReadRegistryPath(HKEY root, REGSAM view, const std::string& key, const char* value)
{
    std::string text;
    // A missing value and one without a form in the code page both come back as an empty text.
    if (!CJvmLocator::ReadPathValue(root, KEY_READ | view, key, value, text))
        return std::string();
    return TidyPath(text);
}

std::vector<RuntimeCandidate> DiscoverRuntimes()
{
    std::vector<RuntimeCandidate> found;
    unsigned layoutCount = 0;
    const RegistryLayout* layouts = RegistryLayouts(layoutCount);
    unsigned sourceCount = 0;
    const RegistrySource* sources = RegistrySources(IsWindows64(), sourceCount);
    // Candidates are offered source by source, with the layouts in order inside each, and
    // JAVA_HOME comes last.
    for (unsigned s = 0; s < sourceCount; ++s)
        for (unsigned l = 0; l < layoutCount; ++l)
            Collect(sources[s], layouts[l], found);

    if (const char* javaHome = std::getenv("JAVA_HOME")) {
        RuntimeCandidate c;
        c.home = TidyPath(javaHome);
        c.origin = "JAVA_HOME";
        if (!c.home.empty())
            AddRuntimeCandidate(found, c);
    }

    // By reference, so the findings land in the list that is returned.
    for (RuntimeCandidate& c : found)
        Inspect(c);
    return found;
}

RuntimeCandidate DescribeJavaHome(const std::string& home)
{
    RuntimeCandidate c;
    c.home = TidyPath(home);
    // No registry key led here, so the tidied path itself serves as the origin, and version and
    // architecture are left for Inspect to find.
    c.origin = c.home;
    Inspect(c);
    return c;
}
