// The time the discovery of today's Java runtimes adds to a run. Ten
// runtimes of several vendors are registered (both registry views of
// HKLM, and HKCU), each home with a release file and a stand-in launcher
// that stamps the performance counter. setup.exe runs on a medium with a
// delivered home, alternately with FindModernRuntimes=0 and =1; each time is
// from the start of setup.exe to the launcher's stamp. Prints the median of
// both and the median of the per-pair ratios (on / off), then the median time
// of the discovery alone, called in this process as often as there are pairs.
//   runtime_bench.exe BINDIR WORKDIR PAIRS
#include "java/RuntimeDiscovery.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Counter ticks per millisecond, set in main before the first measurement: a frequency of
// 10,000,000 per second gives 10,000.
double g_ticksPerMs = 0;

void Write(const std::string& path, const std::string& text)
{
    // CREATE_ALWAYS replaces an existing file, which lets main rewrite setup.ini before each
    // measurement.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

// Returns 0 for a stamp that is absent, still empty or cannot be opened, which the polling loop
// takes as "not yet". Sharing is for reading only, so the open also fails while the launcher still
// holds the file for writing.
long long ReadStamp(const std::string& path)
{
    HANDLE f =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return 0;
    char buf[64] = {};
    DWORD got = 0;
    // One byte less than the zeroed buffer is read, so the text stays terminated for atoll.
    ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
    CloseHandle(f);
    return got ? std::atoll(buf) : 0;
}

// Milliseconds from starting setup.exe until one of the launchers stamped
// (which one goes to stamped); negative on failure.
double Measure(const std::string& dir, const std::vector<std::string>& stamps, size_t& stamped)
{
    // A stamp left by the previous run would otherwise be found at once and taken for this one.
    for (const std::string& s : stamps)
        DeleteFileA(s.c_str());
    const std::string program = dir + "setup.exe";
    std::string line = "\"" + program + "\"";
    // CreateProcess takes a writable command line, hence the terminated copy.
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start;
    // The performance counter is common to all processes of the machine, so this value can be
    // subtracted from the one a launcher writes.
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.c_str(), &si, &pi))
        return -1;
    // setup.exe may end before the launcher has stamped, so its end is not the end of the
    // measurement; the loop below polls for about 30 seconds more.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 3000; ++i) {
        // The output parameter is the loop index itself, so on return it names the launcher whose
        // stamp was found. If several have stamped, the lowest index wins.
        for (stamped = 0; stamped < stamps.size(); ++stamped)
            if (const long long at = ReadStamp(stamps[stamped]))
                return (at - start.QuadPart) / g_ticksPerMs;
        // The pause does not blur the result, because the time comes from the stamp's content and
        // not from when it was noticed.
        Sleep(10);
    }
    return -1;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 3, 10 gives
// 2.5. Needs at least one value.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One registration: where the key is made, and what the release file in the runtime's home says.
struct Runtime {
    HKEY root;
    // Added to the access rights when the key is created; 0 leaves the default view.
    REGSAM view;
    const char* key;    // below Software
    // Name of the registry value that receives the home folder; it differs between vendors.
    const char* value;
    const char* version;
    const char* arch;
};

// Ten runtimes as their vendors register them; a 64-bit 21 is chosen.
const Runtime kRuntimes[] = {
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
     "21.0.1", "amd64"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "Eclipse Adoptium\\JRE\\17.0.9.9\\hotspot\\MSI", "Path",
     "17.0.9", "amd64"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", "Path", "17.0.9",
     "amd64"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "JavaSoft\\JDK\\21.0.1", "JavaHome", "21.0.1", "amd64"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "BellSoft\\Liberica\\jdk-17", "InstallationPath", "17.0.9",
     "x86"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "JavaSoft\\Java Runtime Environment\\1.8.0_392", "JavaHome",
     "1.8.0_392", "x86"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "Semeru\\JRE\\11.0.21.9\\openj9\\MSI", "Path", "11.0.21",
     "x86"},
    {HKEY_CURRENT_USER, 0, "Azul Systems\\Zulu\\zulu-11", "InstallationPath", "11.0.21", "amd64"},
    {HKEY_CURRENT_USER, 0, "SapMachine\\JDK\\17", "JavaHome", "17.0.9", "amd64"},
    {HKEY_CURRENT_USER, 0, "BellSoft\\Liberica\\jre-8", "InstallationPath", "1.8.0_392", "amd64"},
};

// Must cover the start of every key in kRuntimes, or registrations outlive the benchmark.
// Microsoft is named down to JDK, since Software\Microsoft also holds the settings of Windows
// itself.
const char* const kTopKeys[] = {"Eclipse Adoptium", "Microsoft\\JDK", "JavaSoft", "BellSoft",
                                "Semeru", "Azul Systems", "SapMachine"};

void RemoveKeys()
{
    // The program's headers offer only what Windows NT 4.0 has.
    typedef LONG(WINAPI * DeleteTreeFn)(HKEY, LPCSTR);
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    const DeleteTreeFn RegDeleteTreeA = reinterpret_cast<DeleteTreeFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteTreeA")));
    // The whole tree below each name goes, whoever wrote it. Results are ignored, since a key that
    // does not exist is no error here.
    for (const char* top : kTopKeys) {
        const std::string key = std::string("Software\\") + top;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
        // On 64-bit Windows, keys made in the 32-bit view of HKLM lie below Wow6432Node.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("Software\\Wow6432Node\\" + std::string(top)).c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
    }
}

}  // namespace

// Stages a medium, registers the runtimes, measures the pairs, then times the discovery alone
// while the keys still exist. Returns 2 for missing arguments and 1 when staging, registering or a
// pair fails.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: runtime_bench BINDIR WORKDIR PAIRS\n");
        return 2;
    }
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    g_ticksPerMs = freq.QuadPart / 1000.0;
    std::string bin = argv[1], dir = argv[2];
    if (bin.back() != '\\')
        bin += '\\';
    if (dir.back() != '\\')
        dir += '\\';
    const int pairs = std::atoi(argv[3]);

    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "jre").c_str(), nullptr);
    CreateDirectoryA((dir + "jre\\bin").c_str(), nullptr);
    if (!CopyFileA((bin + "setup.exe").c_str(), (dir + "setup.exe").c_str(), FALSE) ||
        !CopyFileA((bin + "stamp.exe").c_str(), (dir + "jre\\bin\\javaw.exe").c_str(), FALSE)) {
        std::fprintf(stderr, "cannot stage the medium in %s\n", dir.c_str());
        return 1;
    }
    Write(dir + "setup.jar", "");
    // Index 0 is the delivered launcher; the runtimes follow in table order, so kRuntimes[0] has
    // index 1. The check of each pair relies on this.
    std::vector<std::string> stamps = {dir + "jre\\bin\\javaw.exe.stamp"};

    // Keys left by an interrupted run would add to the runtimes found.
    RemoveKeys();
    int n = 0;
    for (const Runtime& r : kRuntimes) {
        const std::string home = dir + "runtime" + std::to_string(n++);
        CreateDirectoryA(home.c_str(), nullptr);
        CreateDirectoryA((home + "\\bin").c_str(), nullptr);
        // Both launcher names exist in each home, but only the stamp of javaw.exe is watched.
        CopyFileA((bin + "stamp.exe").c_str(), (home + "\\bin\\javaw.exe").c_str(), FALSE);
        CopyFileA((bin + "stamp.exe").c_str(), (home + "\\bin\\java.exe").c_str(), FALSE);
        // The first entry gives the lines JAVA_VERSION="21.0.1" and OS_ARCH="amd64".
        Write(home + "\\release",
              std::string("JAVA_VERSION=\"") + r.version + "\"\nOS_ARCH=\"" + r.arch + "\"\n");
        stamps.push_back(home + "\\bin\\javaw.exe.stamp");
        HKEY key;
        const std::string path = std::string("Software\\") + r.key;
        if (RegCreateKeyExA(r.root, path.c_str(), 0, nullptr, 0, KEY_WRITE | r.view, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            std::fprintf(stderr, "cannot register %s\n", path.c_str());
            return 1;
        }
        // The size of a REG_SZ value includes the terminator, hence the added 1.
        RegSetValueExA(key, r.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(home.c_str()),
                       static_cast<DWORD>(home.size() + 1));
        RegCloseKey(key);
    }

    // Asks for 1.8.0 or higher from any vendor; the lowest version registered is 1.8.0_392. The
    // text stops after "FindModernRuntimes=" so that each measurement can append 0 or 1.
    const std::string ini =
        "[Setup]\nExitImmediately=1\n[Java]\nInstallerJar=setup*.jar\nClassPath=.\n"
        "[JVM]\nPath=.\\jre\nUseInstalledJVM=1\nRequiredVendor=ANY\nRequiredType=JRE\n"
        "RequiredMajorVersion=1\nRequiredMinorVersion=8\nRequiredBuildVersion=0\n"
        "AllowHigherVersions=1\nFindModernRuntimes=";
    std::vector<double> off, on, ratios;
    int status = 0;
    for (int i = 0; i < pairs && status == 0; ++i) {
        // Off, the delivered launcher runs; on, an installed runtime's.
        size_t offLauncher = 0, onLauncher = 0;
        Write(dir + "setup.ini", ini + "0\n");
        // Off and on take turns, so a slow drift in the machine's load touches both series alike.
        const double a = Measure(dir, stamps, offLauncher);
        Write(dir + "setup.ini", ini + "1\n");
        const double b = Measure(dir, stamps, onLauncher);
        // A time alone proves little: with the switch off the delivered launcher must have run,
        // and with it on one of the registered runtimes, or the pair compares the wrong things.
        if (a <= 0 || b <= 0 || offLauncher != 0 || onLauncher == 0) {
            std::fprintf(stderr, "pair %d failed (%.1f ms launcher %zu, %.1f ms launcher %zu)\n", i + 1,
                         a, offLauncher, b, onLauncher);
            status = 1;
            break;
        }
        off.push_back(a);
        on.push_back(b);
        // Above 1 the discovery costs time: 200 ms off and 220 ms on give 1.1.
        ratios.push_back(b / a);
        std::printf("pair %2d: switch off %7.1f ms, on %7.1f ms, ratio %.3f\n", i + 1, a, b, b / a);
    }
    std::vector<double> alone;
    size_t found = 0;
    // Called inside this process, so no program start is included. Skipped when a pair failed.
    for (int i = 0; i < pairs && status == 0; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        found = DiscoverRuntimes().size();
        QueryPerformanceCounter(&end);
        alone.push_back((end.QuadPart - start.QuadPart) / g_ticksPerMs);
    }
    // Comes before the status is returned, so a failed pair does not leave the keys behind.
    RemoveKeys();
    if (status)
        return status;
    std::printf("median with the switch off: %.1f ms, on: %.1f ms (ten runtimes registered)\n",
                Median(off), Median(on));
    std::printf("median ratio on / off over %zu pairs: %.3f\n", ratios.size(), Median(ratios));
    std::printf("the discovery alone (%zu runtimes found): median %.2f ms over %zu calls\n", found,
                Median(alone), alone.size());
    return 0;
}
