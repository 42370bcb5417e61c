// The INI file and the command line as a user meets them: warnings, debug
// boxes, the single-task modes and the end as help.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace harness;

namespace {

std::vector<std::string> Captions(const RunResult& r)
{
    std::vector<std::string> out;
    for (const auto& d : r.dialogs)
        out.push_back(d.caption);
    return out;
}

bool SamePath(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
           CSTR_EQUAL;
}

const Dialog* FindDialog(const RunResult& r, const std::string& caption)
{
    for (const auto& d : r.dialogs)
        if (d.caption == caption)
            return &d;
    return nullptr;
}

// A top-level window of this process that notes every WM_SETTINGCHANGE.
class BroadcastListener {
public:
    BroadcastListener()
    {
        m_thread = std::thread([this] { Run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_started; });
    }
    ~BroadcastListener()
    {
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_SETTINGCHANGE) {
            auto* self = reinterpret_cast<BroadcastListener*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_received.push_back(lp ? reinterpret_cast<const char*>(lp) : "(null)");
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    void Run()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ConfigBroadcastListener";
        RegisterClassA(&wc);
        HWND hwnd = CreateWindowA(wc.lpszClassName, "listener", WS_OVERLAPPED, 0, 0, 10, 10,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists now
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_threadId = GetCurrentThreadId();
            m_started = true;
        }
        m_ready.notify_all();
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(hwnd);
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_started = false;
    DWORD m_threadId = 0;
    std::vector<std::string> m_received;
};

}  // namespace

TEST(ConfigRun, DuplicateEntryWarnsAndTheLaterValueWins)
{
    Medium medium;
    medium.WriteFile("setup.ini", "[Setup]\r\nQuiet=1\r\n[Java]\r\nClassPath=first\r\n"
                                  "MainClass=Main\r\nClassPath=second\r\n");
    RunOptions options;
    options.args = "-d -q";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    ASSERT_FALSE(r.dialogs.empty()) << r.Report();
    const Dialog& warning = r.dialogs[0];
    EXPECT_EQ("Warning: Duplicate Entry", warning.caption);
    EXPECT_EQ("A duplicate entry was found in the configuration file:\n\n" + medium.Dir() +
                  "setup.ini\n\n[Java]\n ClassPath=first\n\n[Java]\n ClassPath=second\n\n"
                  "The second value found will be used. Please correct the\nconfiguration file "
                  "for the next start. Press OK to continue.",
              warning.text);
    EXPECT_EQ(std::vector<std::string>{"OK"}, warning.buttons);
    EXPECT_TRUE(warning.ownerless);

    const Dialog* classPath = FindDialog(r, "ClassPath");
    ASSERT_NE(nullptr, classPath) << r.Report();
    EXPECT_EQ("second", classPath->text);
}

// The default file named again with -ini is read twice: its warning twice.
TEST(ConfigRun, DefaultIniFileNamedAgain)
{
    Medium medium;
    medium.WriteFile("setup.ini", "[Java]\r\nMainClass=a\r\nMainClass=b\r\n");
    RunOptions options;
    options.args = "-ini setup.ini";
    RunResult r = RunMedium(medium, options);
    // The empty medium then ends at the choice of Java.
    EXPECT_EQ((std::vector<std::string>{"Warning: Duplicate Entry", "Warning: Duplicate Entry",
                                        "Java(TM) Virtual Machine not found"}),
              Captions(r))
        << r.Report();
}

TEST(ConfigRun, SecondIniFileThenOptions)
{
    Medium medium;
    medium.WriteFile("setup.ini", "[Java]\r\nClassPath=first\r\nMainClass=FirstMain\r\n");
    // Debug 2 in the second file: its own debug boxes appear while it is read.
    medium.WriteFile("other.ini", "[Setup]\r\nDebug=2\r\nCheckMSVCRTVersion=1\r\n"
                                  "[Java]\r\nClassPath=second\r\nMainClass=SecondMain\r\n"
                                  "[JVM]\r\nJRESelfExtractorParameters=/s /v\r\n");
    RunOptions options;
    options.args = "-cp cli -ini other.ini";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    // The Java selection follows with boxes of its own; these come first.
    std::vector<std::string> captions = Captions(r);
    captions.resize(std::min<size_t>(captions.size(), 9));
    EXPECT_EQ((std::vector<std::string>{"/s /v", "m_bCheckMSVCRTVersion is true", "MSCVRT-Version:",
                                        "dxver", "Current Folder", "Ini File", "ClassPath",
                                        "MainClass", "Windows Version"}),
              captions)
        << r.Report();
    if (r.dialogs.size() >= 9) {
        EXPECT_EQ("m_strJRESelfExtractorParameters", r.dialogs[0].text);
        EXPECT_EQ("parseini", r.dialogs[1].text);
        EXPECT_EQ(medium.Dir() + "setup.ini", r.dialogs[5].text);
        EXPECT_EQ("cli", r.dialogs[6].text);
        EXPECT_EQ("SecondMain", r.dialogs[7].text);
    }
}

TEST(ConfigRun, IniFileWithoutKeysEmptiesTheDefaults)
{
    Medium medium;
    medium.WriteFile("setup.ini", "[Setup]\r\nName=Demo\r\n");
    RunOptions options;
    options.args = "-d";
    RunResult r = RunMedium(medium, options);
    const Dialog* classPath = FindDialog(r, "ClassPath");
    ASSERT_NE(nullptr, classPath) << r.Report();
    EXPECT_EQ("", classPath->text);  // the default "." is replaced as well
}

TEST(ConfigRun, CommandLinesThatEndAsHelp)
{
    // The help dialog is the only window: -d shows that no later step ran.
    // Help asked for ends with 0, an unusable command line with 10.
    for (const char* args : {"-d -jar", "-d -h", "-d -HELP -webstart", "-d unknown",
                             "-d -jvm -q"}) {
        Medium medium;
        medium.AddFake("net.exe");
        PlacedFake net(medium, SystemDir() + "net.exe");
        RunOptions options;
        options.args = args;
        RunResult r = RunMedium(medium, options);
        EXPECT_FALSE(r.timedOut) << args;
        EXPECT_EQ(std::string(args).find("-h") != std::string::npos ||
                          std::string(args).find("-HELP") != std::string::npos
                      ? 0u
                      : 10u,
                  r.exitCode)
            << args;
        EXPECT_EQ(std::vector<std::string>{"setup"}, Captions(r)) << args << "\n" << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << args << "\n" << r.Report();
    }
}

TEST(ConfigRun, EnvironmentBroadcastEndsTheRun)
{
    for (const char* args : {"-u -h", "-stopmysql -u -d"}) {
        BroadcastListener listener;
        Medium medium;
        medium.AddFake("net.exe");
        PlacedFake net(medium, SystemDir() + "net.exe");
        RunOptions options;
        options.args = args;
        RunResult r = RunMedium(medium, options);
        EXPECT_FALSE(r.timedOut) << args;
        EXPECT_TRUE(r.dialogs.empty()) << args << "\n" << r.Report();
        EXPECT_TRUE(r.fakes.empty()) << args << "\n" << r.Report();
        EXPECT_EQ(std::vector<std::string>{"Environment"}, listener.Received()) << args;
    }
}

// The system's own net.exe, by full path: one planted beside setup.exe (the
// current folder too) is not started.
TEST(ConfigRun, StopMySqlStartsNetHidden)
{
    BroadcastListener listener;
    Medium medium;
    medium.AddFake("net.exe");
    PlacedFake systemNet(medium, SystemDir() + "net.exe");
    RunOptions options;
    options.args = "-stopmysql -h";
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    const FakeRun& net = r.fakes[0];
    EXPECT_TRUE(SamePath(systemNet.Path(), net.program)) << r.Report();
    EXPECT_EQ((std::vector<std::string>{"stop", "mysql", "/Y"}),
              std::vector<std::string>(net.argv.begin() + 1, net.argv.end()));
    EXPECT_EQ(SW_HIDE, net.showWindow);
    EXPECT_TRUE(listener.Received().empty());
}

// -msi acts only with administrator rights, which the Wine user has: the
// system's msiexec.exe installs the package quietly and is awaited, one
// planted beside setup.exe is not started, and nothing else happens (-d
// would show the debug boxes of a normal run).
TEST(ConfigRun, MsiPackageIsInstalledAndAwaited)
{
    Medium medium;
    medium.AddFake("msiexec.exe");
    PlacedFake systemMsi(medium, SystemDir() + "msiexec.exe", {"sleep=1500"});
    RunOptions options;
    options.args = "-msi pkg.msi -d";
    options.settleMs = 0;  // what setup.exe did not wait for is cut off
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut);
    // Only the debug boxes of the C runtime and DirectX checks, which run first.
    EXPECT_EQ((std::vector<std::string>{"MSCVRT-Version:", "dxver"}), Captions(r)) << r.Report();
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    const FakeRun& msi = r.fakes[0];
    EXPECT_TRUE(SamePath(systemMsi.Path(), msi.program)) << r.Report();
    EXPECT_EQ(0u, r.exitCode);  // msiexec's
    EXPECT_EQ((std::vector<std::string>{"/i", "pkg.msi", "/q"}),
              std::vector<std::string>(msi.argv.begin() + 1, msi.argv.end()));
    EXPECT_EQ(SW_SHOWNORMAL, msi.showWindow);
    EXPECT_NE(msi.events.end(), std::find(msi.events.begin(), msi.events.end(), "exit 0"))
        << r.Report();
}

// Libraries planted beside setup.exe under system names are never loaded,
// neither at start nor when the setup starts a program through the shell.
// Wine prefers its own built-in libraries; the load-order override for
// setup.exe makes it look beside the program first, as Windows does for
// libraries outside its protected set. (A setup that imported one of them
// would not start: the planted file exports nothing.) Known difference: the
// version library cannot be shown so, as Wine's own user32 imports it and
// would load the planted copy itself; the import check covers it. shlwapi
// stands for the libraries a system library imports (Wine's shell32 imports
// it): the loader looks for them in the program's folder too, unless the
// setup takes that folder out of the search first thing.
TEST(ConfigRun, LibrariesPlantedBesideTheSetupAreNotLoaded)
{
    const char* const planted[] = {"shell32", "comctl32", "shlwapi"};
    Medium medium;
    RegistryStage registry;
    for (const char* name : planted) {
        medium.CopyFromBin("planted.dll", std::string(name) + ".dll");
        registry.SetString(HKEY_CURRENT_USER,
                           "Software\\Wine\\AppDefaults\\setup.exe\\DllOverrides", name,
                           "native,builtin");
    }
    PlacedFake systemMsi(medium, SystemDir() + "msiexec.exe");
    RunOptions options;
    options.args = "-msi pkg.msi -d";
    options.timeoutMs = 30000;
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode) << r.Report();
    for (const char* name : planted)
        EXPECT_FALSE(medium.Exists(std::string(name) + ".dll.loaded")) << name;
    // The version resource is read through the library loaded at run time.
    const Dialog* version = FindDialog(r, "MSCVRT-Version:");
    ASSERT_NE(nullptr, version) << r.Report();
    EXPECT_NE("", version->text);
    EXPECT_NE(nullptr, r.Fake("msiexec.exe")) << r.Report();
}
