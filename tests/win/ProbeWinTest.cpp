// System facts read through Windows: version, processor, memory, drives,
// administrator check, version resources.
#include "app/SetupApp.h"
#include "probe/Admin.h"
#include "probe/FileVersionInfo.h"
#include "probe/ProcessorInfo.h"
#include "probe/SystemFacts.h"
#include "probe/SystemInfo.h"
#include "probe/WindowsVersion.h"
#include "tests/harness/WineDrives.h"


#include <gtest/gtest.h>

using harness::IsWine;
using harness::WineDrives;

#include <cstring>

namespace {

std::string BinFolder()
{
    std::string path = GetModulePath(nullptr);
    // The cut keeps the last backslash, so a file name can be appended directly: C:\bin\t.exe has
    // it at index 6, and the first 7 characters are C:\bin\.
    return path.substr(0, path.find_last_of('\\') + 1);
}

}  // namespace

TEST(WindowsVersion, DetectsTheRunningSystemAndTestsTheList)
{
    CSetupApp app;
    // The test prefix runs as Windows 10, which reports 6.2 to a program
    // without a manifest: the newest system the program knows, Vista.
    EXPECT_EQ(WV_VISTA, app.DetectWindowsVersion());
    // The registered sign is the single byte AE of the Windows code page. The space after it ends
    // the hex escape; a hex digit there would be read as part of it.
    EXPECT_EQ("Microsoft\xAE Windows Vista(TM)", app.m_strOSName);

    // A marker: it stays as long as no detection writes the system's name over it.
    app.m_strOSName = "before";
    EXPECT_TRUE(app.IsWindowsVersionAllowed(""));
    EXPECT_EQ("before", app.m_strOSName);  // an empty list needs no detection
    // Entries may have spaces around them and match in lower case, and the match need not be the
    // first. This list does need detection, which replaces the marker.
    EXPECT_TRUE(app.IsWindowsVersionAllowed(" xp, vista "));
    EXPECT_EQ("Microsoft\xAE Windows Vista(TM)", app.m_strOSName);
    EXPECT_FALSE(app.IsWindowsVersionAllowed("xp, 2000, 2003"));
}

TEST(ProcessorInfo, TakesVendorAndClockFromTheRegistry)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0",
                                           0, KEY_QUERY_VALUE, &key));
    char vendor[256] = {};
    // One byte is held back, so the zero-filled buffer stays terminated even if the stored text
    // has no terminator.
    DWORD size = sizeof vendor - 1;
    DWORD mhz = 0, mhzSize = sizeof mhz;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "VendorIdentifier", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(vendor), &size));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&mhz), &mhzSize));
    RegCloseKey(key);
    ASSERT_GT(mhz, 0u) << "the prefix has no clock figure: the constructor would measure";

    CProcessorInfo info;
    EXPECT_EQ(vendor, info.GetVendor());
    // The member keeps the registry's figure as it is; rounding happens only in GetSpeedMHz.
    EXPECT_EQ(static_cast<int>(mhz), info.m_nMHz);
    EXPECT_EQ(RoundSpeedMHz(static_cast<int>(mhz)), info.GetSpeedMHz());
}

namespace {

// The processor's registry values changed for one test and put back after it.
class ProcessorValues {
public:
    ProcessorValues()
    {
        m_ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Hardware\\Description\\System\\CentralProcessor\\0", 0,
                             KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) == ERROR_SUCCESS;
        // Without the key nothing has been saved, and the destructor then writes nothing back and
        // closes nothing.
        if (!m_ok)
            return;
        m_vendor.resize(256);
        DWORD size = static_cast<DWORD>(m_vendor.size());
        RegQueryValueExA(m_key, "VendorIdentifier", nullptr, nullptr, reinterpret_cast<BYTE*>(&m_vendor[0]), &size);
        // The size now counts the bytes stored, the terminator included, so the string holds the
        // exact data to write back.
        m_vendor.resize(size);
        size = sizeof m_mhz;
        RegQueryValueExA(m_key, "~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&m_mhz), &size);
    }
    // Runs also when an ASSERT leaves the test early, so the values return in either case. Writing
    // the clock creates it again if RemoveClock deleted it.
    ~ProcessorValues()
    {
        if (!m_ok)
            return;
        // No byte is added to the size here, unlike in SetVendor: the saved string already
        // contains the terminator that was stored.
        RegSetValueExA(m_key, "VendorIdentifier", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_vendor.data()),
                       static_cast<DWORD>(m_vendor.size()));
        RegSetValueExA(m_key, "~MHz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_mhz), sizeof m_mhz);
        RegCloseKey(m_key);
    }
    // A copy would write the values back a second time and close the same key twice.
    ProcessorValues(const ProcessorValues&) = delete;
    ProcessorValues& operator=(const ProcessorValues&) = delete;

    bool Ok() const { return m_ok; }
    bool SetVendor(const std::string& vendor)
    {
        // The size of a REG_SZ value includes its terminator, hence the one byte more.
        return RegSetValueExA(m_key, "VendorIdentifier", 0, REG_SZ, reinterpret_cast<const BYTE*>(vendor.c_str()),
                              static_cast<DWORD>(vendor.size() + 1)) == ERROR_SUCCESS;
    }
    bool RemoveClock() { return RegDeleteValueA(m_key, "~MHz") == ERROR_SUCCESS; }

private:
    HKEY m_key = nullptr;
    bool m_ok = false;
    std::string m_vendor;
    DWORD m_mhz = 0;
};

}  // namespace

TEST(ProcessorInfo, VendorFitsSixtyFourBytesAndAMissingClockIsMeasured)
{
    // Declared first and so destroyed last: the registry values are restored only after the
    // objects that read them are gone.
    ProcessorValues values;
    ASSERT_TRUE(values.Ok());
    const std::string fits(63, 'V');  // with its terminator exactly 64 bytes
    ASSERT_TRUE(values.SetVendor(fits));
    // The clock is still in the registry here, so this object is built without the one-second
    // measurement.
    EXPECT_EQ(fits, CProcessorInfo().GetVendor());

    // 64 characters and the terminator make 65 bytes, one too many. The vendor is then empty, not
    // cut to the part that fits.
    ASSERT_TRUE(values.SetVendor(fits + "W"));
    ASSERT_TRUE(values.RemoveClock());
    CProcessorInfo info;  // measures: one second
    EXPECT_EQ("", info.GetVendor());
    EXPECT_GT(info.m_nMHz, 100);  // the measured clock plus one
    EXPECT_EQ(RoundSpeedMHz(info.m_nMHz), info.GetSpeedMHz());
}

TEST(SystemInfo, MemoryOnTheFirstPath)
{
    // Declared by hand with the layout of MEMORYSTATUSEX: two DWORDs and seven 64-bit figures, 64
    // bytes together.
    typedef struct {
        DWORD dwLength, dwMemoryLoad;
        DWORDLONG total, avail, pageTotal, pageAvail, virtTotal, virtAvail, extAvail;
    } StatusEx;
    auto statusEx = reinterpret_cast<BOOL(WINAPI*)(StatusEx*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalMemoryStatusEx")));
    ASSERT_NE(nullptr, statusEx);
    StatusEx status = {};
    // GlobalMemoryStatusEx fails unless the length is filled in before the call.
    status.dwLength = sizeof status;
    ASSERT_TRUE(statusEx(&status));
    CSystemInfo info;
    // Total memory can be compared across two separate reads; the available figure could change
    // between them.
    EXPECT_EQ(MemoryMBFromStatusEx(status.total), info.GetTotalMemoryMB());
}

TEST(SystemInfo, DiskSpaceOfRootsLettersAndMissingDrives)
{
    // Starting at -1 shows that the call filled in both figures: left alone, they would fail the
    // checks below.
    int64_t total = -1, free = -1;
    ASSERT_TRUE(CSystemInfo::GetDiskSpace("C:\\", total, free));
    EXPECT_GT(total, 0);
    EXPECT_GE(total, free);
    int64_t total2 = -1, free2 = -1;
    EXPECT_TRUE(CSystemInfo::GetDiskSpace("c", total2, free2));
    // Only the totals are compared, as free space may change between the two calls. A bare small
    // letter reaches the same drive as the full root.
    EXPECT_EQ(total, total2);
    EXPECT_FALSE(CSystemInfo::GetDiskSpace("Q:\\", total2, free2));
}

namespace {

// ASSERT macros return from the function they stand in and so need one that returns void. A
// failure here ends this helper, not the test that called it.
void WriteText(const std::string& path, const std::string& text)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f) << path;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

}  // namespace

TEST(SystemInfo, ListsDrivesCToZWithKindsStatesAndLabels)
{
    if (!IsWine())
        GTEST_SKIP() << "adds drives through Wine's mount manager";

    // Z: is Wine's view of the Linux root, so the folders are made through it.
    const std::string base = "/tmp/probe-drives-" + std::to_string(GetCurrentProcessId());
    // The same folder in two forms: base goes to WineDrives as a Linux path, winBase to Windows
    // calls. For process 42 they are /tmp/probe-drives-42 and Z:\tmp\probe-drives-42.
    std::string winBase = "Z:" + base;
    for (char& c : winBase)
        if (c == '/')
            c = '\\';
    // CreateDirectoryA makes one level at a time, so the parent comes first.
    ASSERT_TRUE(CreateDirectoryA(winBase.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((winBase + "\\share").c_str(), nullptr));
    // Wine keeps the label of a folder drive in this file at its root.
    WriteText(winBase + "\\share\\.windows-label", "Lower Label");

    {
        // The inner block ends the life of the added drives before the checks at the end of the
        // test look for them.
        WineDrives drives;
        ASSERT_TRUE(drives.Add('A', DRIVE_REMOVABLE, base + "/share"));
        // A CD-ROM drive whose medium is missing: its folder does not exist.
        ASSERT_TRUE(drives.Add('D', DRIVE_CDROM, base + "/no-medium"));
        ASSERT_TRUE(drives.Add('Y', DRIVE_REMOTE, base + "/share"));

        CSystemInfo info;
        EXPECT_EQ("", info.GetVolumeLabel("q"));  // the first query enumerates
        // C:, D:, Y: and Z:. The added A: is not counted, while D: is listed although its medium
        // is missing.
        ASSERT_EQ(4, info.GetDriveCount());
        const char* roots[] = {"C:\\", "D:\\", "Y:\\", "Z:\\"};
        const UINT types[] = {DRIVE_FIXED, DRIVE_CDROM, DRIVE_REMOTE, DRIVE_FIXED};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(roots[i], info.GetDriveRoot(i));
            EXPECT_EQ(types[i], info.GetDriveTypeOf(roots[i]));
        }
        // The valid indexes are 0 to 3. One past the end gives an empty root and a negative index
        // gives zero bytes, without an error.
        EXPECT_EQ("", info.GetDriveRoot(4));
        EXPECT_EQ(0, info.GetDriveTotalBytes(-1));

        // A CD-ROM drive gets the same word as a removable one; the spelling is part of the
        // expected text.
        EXPECT_EQ("removeable", DriveKindWord(info.GetDriveTypeOf("d")));
        EXPECT_EQ("network", DriveKindWord(info.GetDriveTypeOf("Y:")));
        // Index 1 is D:, listed with zero figures because it has no medium.
        EXPECT_EQ(0, info.GetDriveTotalBytes(1));
        EXPECT_EQ(0, info.GetDriveFreeBytes(1));
        EXPECT_GT(info.GetDriveTotalBytes(0), 0);
        // Only the drive letter of the path counts, in either case, and the label comes back in
        // capitals.
        EXPECT_EQ("LOWER LABEL", info.GetVolumeLabel("y:\\anything"));
        EXPECT_EQ("", info.GetVolumeLabel(""));
        EXPECT_EQ(0u, info.GetDriveTypeOf(""));
        EXPECT_EQ(0u, info.GetDriveTypeOf("a"));  // A: and B: are never looked at

        EXPECT_TRUE(info.IsDriveReady("c"));
        EXPECT_EQ(info.IsDriveReady("d"), info.IsDriveReady("D:\\"));
        EXPECT_FALSE(info.IsDriveReady(""));
        EXPECT_FALSE(info.IsDriveReady("q"));
        // Windows answers ERROR_NOT_READY for a drive without its medium; Wine
        // answers ERROR_PATH_NOT_FOUND, which the rules count as ready with
        // no figures. The not-ready rule itself is covered on the host.
        int64_t total = 0, free = 0;
        // The branch below depends on the error left by GetDiskSpace. The marker keeps an older
        // error from being taken for it, and no other Windows call may come between the two.
        SetLastError(0xDEAD);
        EXPECT_FALSE(CSystemInfo::GetDiskSpace("D:\\", total, free));
        if (GetLastError() == ERROR_NOT_READY)
            EXPECT_FALSE(info.IsDriveReady("d"));
        else
            EXPECT_TRUE(info.IsDriveReady("d")) << "error " << GetLastError();

        // The list is taken once: a drive that goes away stays listed.
        ASSERT_TRUE(drives.Remove('Y'));
        EXPECT_EQ(4, info.GetDriveCount());
        EXPECT_EQ(static_cast<UINT>(DRIVE_REMOTE), info.GetDriveTypeOf("y"));
        // The label too is served from the list taken at the first query, although the drive is
        // gone by now.
        EXPECT_EQ("LOWER LABEL", info.GetVolumeLabel("Y"));
    }
    EXPECT_EQ(static_cast<UINT>(DRIVE_NO_ROOT_DIR), GetDriveTypeA("D:\\"));
    EXPECT_EQ(static_cast<UINT>(DRIVE_NO_ROOT_DIR), GetDriveTypeA("Y:\\"));
    // The label file goes first, then share, then its parent, because only empty folders can be
    // removed.
    DeleteFileA((winBase + "\\share\\.windows-label").c_str());
    RemoveDirectoryA((winBase + "\\share").c_str());
    RemoveDirectoryA(winBase.c_str());
}

TEST(Administrator, AnswersAndLeavesNoImpersonationToken)
{
    // The Wine user is a member of the local Administrators group.
    EXPECT_TRUE(IsUserAdministrator());
    HANDLE token = nullptr;
    // The marker rules out that an ERROR_NO_TOKEN of an earlier call satisfies the check below.
    SetLastError(0xDEAD);
    // Opening the thread's token succeeds only while the thread impersonates. A token left behind
    // by the administrator check would show up here.
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_TOKEN), GetLastError());
}

TEST(FileVersion, ReadsTheCRuntimeLibrary)
{
    CFileVersionInfo info;
    info.SetModule("msvcrt");
    CVersionStrings s;
    ASSERT_TRUE(info.GetVersionStrings(s));
    // Slot 0 repeats the name as it was given to SetModule, without an added folder or extension.
    EXPECT_EQ("msvcrt", s.m_str[0]);
    // Slot 11 is the file version built from the two numbers of the fixed part, which stay
    // readable in m_fixedInfo after the call.
    EXPECT_EQ(FixedVersionText(info.m_fixedInfo.dwFileVersionMS, info.m_fixedInfo.dwFileVersionLS), s.m_str[11]);
    EXPECT_NE("0.0.0.0", s.m_str[11]);
    EXPECT_FALSE(s.m_str[4].empty());
    EXPECT_EQ("Dynamic link library", s.m_str[13]);
    for (int slot : {5, 6, 14, 15})
        EXPECT_EQ("", s.m_str[slot]) << slot;
    EXPECT_NE(nullptr, GetModuleHandleA("msvcrt"));
}

TEST(FileVersion, ResourceWithoutTranslationTableGivesTheFixedPartOnly)
{
    const std::string path = BinFolder() + "ver_notranslation.dll";
    // The module must not be loaded beforehand, or the last check could not show that the read
    // released it.
    ASSERT_EQ(nullptr, GetModuleHandleA(path.c_str()));
    CFileVersionInfo info;
    info.SetModule(path);
    CVersionStrings s;
    ASSERT_TRUE(info.GetVersionStrings(s));
    EXPECT_EQ(path, s.m_str[0]);
    EXPECT_EQ("6.1.8637.0", s.m_str[11]);
    EXPECT_EQ("Win32 API on Windows NT", s.m_str[12]);
    EXPECT_EQ("Dynamic link library", s.m_str[13]);
    // Slots 1 to 10 stay empty without a translation table, while slots 11 to 13 above are filled
    // from the fixed part.
    for (int slot = 1; slot <= 10; ++slot)
        EXPECT_EQ("", s.m_str[slot]) << slot;
    // Loaded for the read and released again.
    EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));
}

TEST(FileVersion, AModuleLoadedBeforeStaysLoaded)
{
    const std::string path = BinFolder() + "ver_notranslation.dll";
    // The test's own reference, taken before the read and given back only after the checks on the
    // record.
    HMODULE mine = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, mine);
    CFileVersionInfo info;
    info.SetModule("ver_notranslation.dll");  // found among the loaded modules by name
    CVersionStrings s;
    EXPECT_TRUE(info.GetVersionStrings(s));
    EXPECT_EQ("6.1.8637.0", s.m_str[11]);
    EXPECT_EQ(mine, GetModuleHandleA(path.c_str()));
    // One release has to be enough: a reference left over from the read would keep the module
    // loaded.
    FreeLibrary(mine);
    EXPECT_EQ(nullptr, GetModuleHandleA(path.c_str()));  // our one reference was the last
}

TEST(FileVersion, FailuresLeaveTheCallersRecordAlone)
{
    const std::string cases[] = {
        "",
        "no-such-module-anywhere",
        BinFolder() + "ver_noresource.dll",
        // A bare name is looked for in the system folder only, never beside
        // the program, where this fixture lies.
        "ver_notranslation",
    };
    for (const std::string& name : cases) {
        CFileVersionInfo info;
        info.SetModule(name);
        CVersionStrings s;
        // A marker in the caller's record: a failed read must not clear or partly fill it.
        s.m_str[4] = "untouched";
        EXPECT_FALSE(info.GetVersionStrings(s)) << name;
        EXPECT_EQ("untouched", s.m_str[4]) << name;
    }
    // This file exists but has no version resource, so it must not stay loaded after the failed
    // read.
    EXPECT_EQ(nullptr, GetModuleHandleA((BinFolder() + "ver_noresource.dll").c_str()));
}

TEST(FileVersion, AnotherNameMakesTheRecordStale)
{
    const std::string path = BinFolder() + "ver_notranslation.dll";
    CFileVersionInfo info;
    CVersionStrings s;
    info.SetModule(path);
    ASSERT_TRUE(info.GetVersionStrings(s));
    info.SetModule("no-such-module-anywhere");
    // The strings read for the earlier name are not handed out again once the name has changed,
    // even though the new module cannot be found.
    EXPECT_FALSE(info.GetVersionStrings(s));
    info.SetModule(path);
    ASSERT_TRUE(info.GetVersionStrings(s));
    EXPECT_EQ(path, s.m_str[0]);
    info.SetModule("msvcrt");
    ASSERT_TRUE(info.GetVersionStrings(s));
    EXPECT_EQ("msvcrt", s.m_str[0]);
    // The version must belong to msvcrt and not be left over from the fixture read just before
    // with the same object.
    EXPECT_NE("6.1.8637.0", s.m_str[11]);
}
