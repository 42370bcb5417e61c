// The file tests and short paths on real folders.
#include "app/SetupApp.h"
#include "probe/SystemInfo.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

TEST(FileTests, ShortPathsExistenceAndSearches)
{
    harness::Medium medium;
    medium.WriteFile("Java WebStart Folder\\setup-1.2.jar", "jar");
    const std::string folder = medium.Path("Java WebStart Folder");
    CSetupApp app;
    app.SetDefaults();

    EXPECT_EQ("", app.GetShortPath(""));
    const std::string missing = medium.Path("no such folder\\x.exe");
    EXPECT_EQ(missing, app.GetShortPath(missing));

    const std::string shortFolder = app.GetShortPath(folder);
    EXPECT_EQ(std::string::npos, shortFolder.find(' ')) << shortFolder;
    EXPECT_TRUE(app.FileExists(shortFolder + "\\setup-1.2.jar"));

    // A stale "invalid parameter" of an earlier call does not undo a result.
    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shortFolder, app.GetShortPath(folder));

    EXPECT_FALSE(app.FileExists(folder));  // a folder cannot be opened as a file
    EXPECT_TRUE(app.FileFound(folder));
    EXPECT_TRUE(app.FileFound(folder + "\\setup*.jar"));
    EXPECT_FALSE(app.FileFound(folder + "\\install*.jar"));
    EXPECT_FALSE(app.FileExists(missing));
    EXPECT_FALSE(app.FileFound(missing));
}

namespace {

UINT CurrentErrorMode()
{
    const UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

// The error mode of the process at the moment a box of this thread came up.
UINT g_modeWhileBoxShown = 0;

VOID CALLBACK NoteModeAndCloseBox(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            char cls[16] = {};
            GetClassNameA(hwnd, cls, sizeof cls);
            if (IsWindowVisible(hwnd) && lstrcmpA(cls, "#32770") == 0)
                *reinterpret_cast<HWND*>(lp) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    g_modeWhileBoxShown = CurrentErrorMode();
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

// Windows' critical-error boxes are off while a probe runs (an empty card
// reader would ask for a disk), and the caller's mode, which started
// programs inherit, is back afterwards, other bits included.
TEST(FileTests, ProbesTurnTheSystemErrorBoxesOffAndRestoreTheMode)
{
    const UINT quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    harness::Medium medium;
    medium.WriteFile("a b\\setup.jar", "jar");
    CSetupApp app;
    app.SetDefaults();
    const UINT original = CurrentErrorMode();
    for (UINT before : {0u, static_cast<UINT>(SEM_NOGPFAULTERRORBOX)}) {
        SetErrorMode(before);
        app.GetShortPath(medium.Path("a b"));
        app.FileExists(medium.Path("a b\\setup.jar"));
        app.FileFound(medium.Path("a b\\*.jar"));
        FindFirstMatchingFile(medium.Path("a b"), "*.jar");
        CSystemInfo drives;
        drives.GetDriveCount();
        EXPECT_EQ(before, CurrentErrorMode());

        // Debug mode shows the system's text for a path without a short
        // form while the probe is still under way.
        app.m_bDebug = true;
        g_modeWhileBoxShown = 0;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, NoteModeAndCloseBox);
        app.GetShortPath(medium.Path("no such folder\\x.exe"));
        KillTimer(nullptr, timer);
        app.m_bDebug = false;
        EXPECT_EQ(before | quiet, g_modeWhileBoxShown);
        EXPECT_EQ(before, CurrentErrorMode());
    }
    SetErrorMode(original);
}
