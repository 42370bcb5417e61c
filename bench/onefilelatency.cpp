// Start-up time of a one-file setup against its medium's folder, under Wine:
// the time from starting the program to the moment the medium's launcher
// runs, for setup.exe started in the medium folder and for the one-file
// program packed from that folder (which unpacks it first), alternately.
// Reports the median of each and of the per-pair ratios.
//   onefilelatency.exe BINDIR RELEASEBINDIR WORKDIR PAIRS [MEDIUM]
// BINDIR holds setup-pack.exe and stamp.exe (the stand-in launcher),
// RELEASEBINDIR the optimised setup.exe and setup-starter.exe. Without
// MEDIUM, a minimal medium is made in WORKDIR; MEDIUM is a medium folder
// made ready by the caller (its launchers stamp.exe, its setup.exe the
// optimised one).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double g_ticksPerMs = 0;

// Milliseconds from starting program (in folder dir) until the launcher
// stamped the file; negative on failure.
double Measure(const std::string& program, const std::string& dir, const std::string& stamp)
{
    DeleteFileA(stamp.c_str());
    std::string line = "\"" + program + "\"";
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.c_str(), &si, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // setup.exe need not wait for the launcher: the stamp may come later.
    for (int i = 0; i < 3000; ++i) {
        HANDLE f = CreateFileA(stamp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            char buf[64] = {};
            DWORD got = 0;
            ReadFile(f, buf, sizeof buf - 1, &got, nullptr);
            CloseHandle(f);
            if (got)
                return (std::atoll(buf) - start.QuadPart) / g_ticksPerMs;
        }
        Sleep(10);
    }
    return -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool Copy(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

std::string Slash(std::string dir)
{
    if (dir.back() != '\\')
        dir += '\\';
    return dir;
}

// setup.exe, setup.ini, an empty jar and the stand-in launcher.
bool StageMinimalMedium(const std::string& bin, const std::string& release,
                        const std::string& medium)
{
    for (const std::string& d : {medium, medium + "jre", medium + "jre\\bin"})
        CreateDirectoryA(d.c_str(), nullptr);
    if (!Copy(release + "setup.exe", medium + "setup.exe") ||
        !Copy(bin + "stamp.exe", medium + "jre\\bin\\javaw.exe"))
        return false;
    HANDLE ini = CreateFileA((medium + "setup.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    const char text[] = "[Setup]\r\nExitImmediately=1\r\nCheckWinsockVersion=0\r\n[Java]\r\n"
                        "InstallerJar=setup*.jar\r\nClassPath=.\r\n[JVM]\r\nPath=jre\r\n"
                        "RequiredMajorVersion=1\r\nRequiredMinorVersion=4\r\n"
                        "RequiredBuildVersion=2\r\nRequiredVendor=SUN\r\nRequiredType=JRE\r\n";
    DWORD wrote = 0;
    WriteFile(ini, text, sizeof text - 1, &wrote, nullptr);
    CloseHandle(ini);
    CloseHandle(CreateFileA((medium + "setup.jar").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: onefilelatency BINDIR RELEASEBINDIR WORKDIR PAIRS [MEDIUM]\n");
        return 2;
    }
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    g_ticksPerMs = freq.QuadPart / 1000.0;
    const std::string bin = Slash(argv[1]), release = Slash(argv[2]), work = Slash(argv[3]);
    const int pairs = std::atoi(argv[4]);
    const bool given = argc > 5;
    const std::string medium = given ? Slash(argv[5]) : work + "medium\\";
    const std::string download = work + "download\\";
    CreateDirectoryA(work.c_str(), nullptr);
    CreateDirectoryA(download.c_str(), nullptr);
    if (!given && !StageMinimalMedium(bin, release, medium)) {
        std::fprintf(stderr, "cannot stage the medium in %s\n", medium.c_str());
        return 1;
    }

    // PACK_OPTIONS: setup-pack's options for the program (--compression deflate).
    char options[256] = "";
    GetEnvironmentVariableA("PACK_OPTIONS", options, sizeof options);
    std::string pack = "\"" + bin + "setup-pack.exe\" " + options + " --starter \"" + release +
                       "setup-starter.exe\" -o \"" + download + "product.exe\" \"" +
                       medium.substr(0, medium.size() - 1) + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    DWORD packed = 1;
    if (CreateProcessA(nullptr, &pack[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 30 * 60000);  // a runtime at LZMA's strongest: minutes
        GetExitCodeProcess(pi.hProcess, &packed);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (packed != 0) {
        std::fprintf(stderr, "setup-pack failed (%lu)\n", packed);
        return 1;
    }

    const std::string stamp = work + "launcher.stamp";
    SetEnvironmentVariableA("STAMP_FILE", stamp.c_str());
    std::vector<double> folderTimes, packedTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double folder = Measure(medium + "setup.exe", medium, stamp);
        const double one = Measure(download + "product.exe", download, stamp);
        if (folder <= 0 || one <= 0) {
            std::fprintf(stderr, "pair %d failed (%.1f, %.1f)\n", i, folder, one);
            return 1;
        }
        folderTimes.push_back(folder);
        packedTimes.push_back(one);
        ratios.push_back(one / folder);
        std::printf("pair %2d: folder %7.1f ms, one-file %7.1f ms, ratio %.3f\n", i + 1, folder,
                    one, one / folder);
    }
    std::printf("median: folder %.1f ms, one-file %.1f ms; median ratio %.3f\n",
                Median(folderTimes), Median(packedTimes), Median(ratios));
    return 0;
}
