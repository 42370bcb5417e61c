#include "java/RuntimeDiscovery.h"

#include "config/RegistryKey.h"
#include "framework/Handles.h"
#include "java/JvmLocator.h"
#include "probe/FileVersionInfo.h"

namespace {

// A registry root in one view, as the discovery reads it.
struct Source {
    HKEY root;
    REGSAM view;
    bool machine;
    JavaArch arch;  // what a runtime registered here is built for, if it says
    const char* name;
};

bool FileIsThere(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The first bytes of a file (at most limit); empty when it cannot be read.
std::string ReadHead(const std::string& path, DWORD limit)
{
    CHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return std::string();
    std::string data(limit, '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), &data[0], limit, &read, nullptr))
        read = 0;
    data.resize(read);
    return data;
}

std::string TidyPath(const std::string& raw)
{
    std::string path = raw;
    const std::string::size_type first = path.find_first_not_of(" \t");
    path.erase(0, first == std::string::npos ? path.size() : first);
    const std::string::size_type last = path.find_last_not_of(" \t");
    path.erase(last == std::string::npos ? 0 : last + 1);
    if (path.size() >= 2 && path[0] == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // By character: on double-byte code pages a backslash byte can be the
    // second half of a character.
    while (!path.empty()) {
        const char* begin = path.c_str();
        const char* lastChar = CharPrevA(begin, begin + path.size());
        if (lastChar != begin + path.size() - 1 || *lastChar != '\\')
            break;
        path.pop_back();
    }
    return path;
}

// Follows a layout pattern below path: rest is what is left of it, version
// the name the last "*" stood for.
void Expand(const Source& source, const RegistryLayout& layout, const std::string& path,
            const std::string& rest, const std::string& version, std::vector<RuntimeCandidate>& found)
{
    if (rest.empty()) {
        RuntimeCandidate c;
        c.home = ReadRegistryPath(source.root, source.view, path, layout.value);
        if (c.home.empty())
            return;
        c.origin = std::string(source.name) + " " + path;
        c.families = layout.family;
        c.machine = source.machine;
        c.viewArch = source.arch;
        c.registryVersion = version;
        found.push_back(c);
        return;
    }
    const std::string::size_type slash = rest.find('\\');
    const std::string segment = rest.substr(0, slash);
    const std::string after = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    auto below = [&path](const std::string& name) { return path.empty() ? name : path + "\\" + name; };

    if (segment != "*") {
        for (const std::string& name : SegmentNames(segment))
            Expand(source, layout, below(name), after, version, found);
        return;
    }
    CRegistryKey key;
    if (key.Open(source.root, path, KEY_READ | source.view) != ERROR_SUCCESS)
        return;
    // Names are read first: the walk below opens keys of its own.
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.push_back(std::string(name, length));
    }
    key.Close();
    for (const std::string& n : names)
        Expand(source, layout, below(n), after, n, found);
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
    if (!c.hasJavaw && !c.hasJava) {
        SettleCandidate(c);
        return;
    }
    c.hasJavac = FileIsThere(bin + "javac.exe");
    const std::string release = ReadHead(c.home + "\\release", 65536);
    c.hasRelease = !release.empty();
    c.release = ParseReleaseFile(release);

    const std::string launcher = bin + (c.hasJava ? "java.exe" : "javaw.exe");
    if (NeedsFileVersion(c)) {
        CFileVersionInfo info;
        if (info.ReadFromFile(launcher)) {
            const VS_FIXEDFILEINFO& f = info.m_fixedInfo;
            c.fileVersion =
                JavaVersionFromFileVersion(HIWORD(f.dwFileVersionMS), LOWORD(f.dwFileVersionMS),
                                           HIWORD(f.dwFileVersionLS), LOWORD(f.dwFileVersionLS));
        }
    }
    SettleCandidate(c);
    if (c.arch == JavaArch::Unknown) {
        c.fileArch = ArchFromPeMachine(PeMachineOf(ReadHead(launcher, 4096)));
        SettleCandidate(c);
    }
}

}  // namespace

bool IsWindows64()
{
#ifdef _WIN64
    return true;
#else
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    const IsWow64ProcessFn isWow64 = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
#endif
}

std::string ReadRegistryPath(HKEY root, REGSAM view, const std::string& key, const char* value)
{
    std::string text;
    if (!CJvmLocator::ReadValueText(root, KEY_READ | view, key, value, text))
        return std::string();
    return TidyPath(text);
}

std::vector<RuntimeCandidate> DiscoverRuntimes()
{
    // Older systems never see the view flags. HKEY_CURRENT_USER\Software is
    // one key for both views.
    const Source sources64[] = {
        {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, true, JavaArch::X64, "HKLM (64-bit)"},
        {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, true, JavaArch::X86, "HKLM (32-bit)"},
        {HKEY_CURRENT_USER, 0, false, JavaArch::Unknown, "HKCU"},
    };
    const Source sources32[] = {
        {HKEY_LOCAL_MACHINE, 0, true, JavaArch::X86, "HKLM"},
        {HKEY_CURRENT_USER, 0, false, JavaArch::Unknown, "HKCU"},
    };
    const bool windows64 = IsWindows64();
    const Source* sources = windows64 ? sources64 : sources32;
    const size_t sourceCount = windows64 ? 3 : 2;

    std::vector<RuntimeCandidate> found;
    unsigned layoutCount = 0;
    const RegistryLayout* layouts = RegistryLayouts(layoutCount);
    for (size_t s = 0; s < sourceCount; ++s)
        for (unsigned l = 0; l < layoutCount; ++l)
            Expand(sources[s], layouts[l], std::string(), layouts[l].pattern, std::string(), found);

    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableA("JAVA_HOME", buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            const std::string home = TidyPath(std::string(buffer.data(), length));
            if (!home.empty()) {
                RuntimeCandidate c;
                c.home = home;
                c.origin = "JAVA_HOME";
                found.push_back(c);
            }
            break;
        }
        buffer.resize(length);
    }

    MergeSameHomes(found);
    for (RuntimeCandidate& c : found)
        Inspect(c);
    return found;
}

RuntimeCandidate DescribeJavaHome(const std::string& home)
{
    RuntimeCandidate c;
    c.home = TidyPath(home);
    c.origin = c.home;
    Inspect(c);
    return c;
}
