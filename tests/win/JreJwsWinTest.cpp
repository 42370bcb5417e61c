// The wait for the delivered runtime's installer, driven directly: a quit
// message ends it at once and leaves the installer running with its script.
// The protection of the log-on batch file, against the system's own form.
// The Web Start folders taken on handles.
#include "app/SetupApp.h"
#include "java/JreJwsRules.h"
#include "java/WebStartFolders.h"
#include "process/WindowWatcher.h"
#include "tests/harness/Harness.h"
#include "tests/harness/WineDrives.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>

namespace {

bool Ended(const harness::FakeRun& run)
{
    return std::find(run.events.begin(), run.events.end(), "exit 0") != run.events.end();
}

TEST(DeliveredJreWait, QuitMessageEndsTheRunWithoutWaitingForTheInstaller)
{
    harness::Medium medium;
    medium.AddFake("runtime.exe", {"sleep=3000"});

    CSetupApp app;
    app.SetDefaults();
    app.m_strCurrentDir = medium.Dir();
    app.m_strJreSetupExe = "runtime.exe";
    app.m_arrSilentJRESetupScript = {"1=[Header]"};
    app.m_bQuiet = true;

    PostQuitMessage(0);
    EXPECT_TRUE(app.RunJreJwsMode());

    // Returned while the installer still runs; it keeps its script, our
    // watcher thread is gone.
    auto runs = harness::ReadFakeLog(medium.FakeLog());
    EXPECT_TRUE(runs.empty() || !Ended(runs[0]));
    EXPECT_TRUE(medium.Exists("jre.iss"));
    EXPECT_EQ(nullptr, g_hWatcherThread);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));

    // The installer did start, and its folder goes only after it ended.
    for (int i = 0; i < 300 && (runs.empty() || !Ended(runs[0])); ++i) {
        Sleep(100);
        runs = harness::ReadFakeLog(medium.FakeLog());
    }
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(medium.Dir() + "runtime.exe /s /v\"/qn ADDLOCAL=ALL IEXPLORER=1 NETSCAPE6=1 "
                             "MOZILLA=1 REBOOT=Suppress JAVAUPDATE=0\"",
              runs[0].cmdline);
}

// The descriptor is built without the system's help (the calls that would
// build it are missing before Windows 2000); it must be the very bytes the
// system makes of its text form.
TEST(DeploymentSecurity, IsTheSystemsDescriptorOfItsTextForm)
{
    struct Case {
        bool folder, protect, usersMayChange;
        const char* text;
    } cases[] = {
        {true, true, false, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"},
        {false, true, false, "O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)"},
        {true, false, false, "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"},
        {false, false, false, "O:BAD:(A;;FA;;;BA)(A;;FA;;;SY)(A;;0x1200a9;;;BU)"},
        // The shared cache: users change what is in it.
        {true, true, true, "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"},
        {true, false, true, "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;BU)"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> system = harness::DescriptorOfText(c.text);
        ASSERT_FALSE(system.empty()) << c.text;
        EXPECT_EQ(system, DeploymentSecurity(c.folder, c.protect, c.usersMayChange))
            << c.text;
    }
}

// Owner and access list of a file or folder in the system's text form.
std::string SecurityText(const std::string& path)
{
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    char* text = nullptr;
    if (!size || !GetFileSecurityA(path.c_str(), wanted, descriptor.data(), size, &size) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                              wanted, &text, nullptr))
        return "(unreadable)";
    std::string result = text;
    LocalFree(text);
    return result;
}

bool OpenToEveryone(const std::string& path)
{
    std::vector<unsigned char> open = harness::DescriptorOfText("D:(A;OICI;FA;;;WD)");
    return !open.empty() && SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, open.data());
}

// What the handle shows is the entry itself: a link reads as a link (what
// it points to is not opened), a file's second name shows. Known difference:
// Wine opens what a symbolic link points to even so (TakeFolder asks the
// name too).
TEST(WebStartFolders, FactsAreThoseOfTheEntryItself)
{
    harness::Medium medium;
    const std::string folder = medium.Path("folder"), link = medium.Path("link");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(harness::MakeFolderLink(link, folder));
    medium.WriteFile("file", "x");
    ASSERT_TRUE(CreateHardLinkA(medium.Path("second").c_str(), medium.Path("file").c_str(), nullptr));
    const DWORD kind = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const struct {
        std::string path;
        DWORD kind;
        DWORD links;
    } cases[] = {
        {folder, FILE_ATTRIBUTE_DIRECTORY, 1},
        {link, harness::IsWine() ? FILE_ATTRIBUTE_DIRECTORY : kind, 1},
        {medium.Path("second"), 0, 2},
    };
    for (const auto& c : cases) {
        CHandle entry(OpenEntryItself(c.path));
        ASSERT_TRUE(entry.IsValid()) << c.path << " " << GetLastError();
        FolderFacts facts;
        ASSERT_TRUE(ReadEntryFacts(entry.Get(), facts)) << c.path;
        EXPECT_EQ(c.kind, facts.attributes & kind) << c.path;
        EXPECT_EQ(c.links, facts.links) << c.path;
        EXPECT_EQ(0u, facts.owner.find("S-1-5-")) << c.path << " " << facts.owner;
    }
    harness::RemoveLink(link);
}

// A new folder is made protected; one that was there is protected on its
// handle when an administrator made it. Wine 8 keeps no owner (every entry
// reads as owned by the prefix's user), so there a folder that was there is
// refused whoever made it: a known difference, the owner rule is a host
// test. Wine also keeps of an access list only what Unix permissions carry:
// everyone's access shows as gone.
TEST(WebStartFolders, MadeProtectedOrTakenOnTheHandle)
{
    harness::Medium medium;
    const std::string made = medium.Path("made"), there = medium.Path("there");
    const std::vector<unsigned char> security = DeploymentSecurity(true, true);
    CHandle held;
    EXPECT_EQ("", TakeFolder(made, security, held));
    EXPECT_TRUE(held.IsValid());
    EXPECT_EQ(std::string::npos, SecurityText(made).find(";;;WD)")) << SecurityText(made);
    // Held, it can be neither renamed nor removed (known difference: Wine
    // lets a folder be renamed whatever its handles share).
    if (!harness::IsWine()) {
        EXPECT_FALSE(MoveFileA(made.c_str(), medium.Path("moved").c_str()));
    }
    held.Close();

    ASSERT_TRUE(CreateDirectoryA(there.c_str(), nullptr));
    ASSERT_TRUE(OpenToEveryone(there));
    ASSERT_NE(std::string::npos, SecurityText(there).find(";;;WD)"));
    const std::string refusal = TakeFolder(there, security, held);
    if (harness::IsWine()) {
        EXPECT_NE(std::string::npos, refusal.find(" was made by another account (S-1-5-"))
            << refusal;
        EXPECT_NE(std::string::npos, SecurityText(there).find(";;;WD)"));
    } else {
        EXPECT_EQ("", refusal);
    }
    held.Close();

    // The act itself, on a handle: everyone's access goes.
    CHandle entry(OpenEntryItself(there));
    ASSERT_TRUE(entry.IsValid());
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), ProtectEntry(entry.Get(), security));
    EXPECT_EQ(std::string::npos, SecurityText(there).find(";;;WD)")) << SecurityText(there);
    entry.Close();

    // A link is refused, and what it points to keeps its access list.
    const std::string target = medium.Path("target"), link = medium.Path("link");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    ASSERT_TRUE(OpenToEveryone(target));
    ASSERT_TRUE(harness::MakeFolderLink(link, target));
    const std::string before = SecurityText(target);
    EXPECT_EQ(link + " is a link to another place.", TakeFolder(link, security, held));
    held.Close();
    EXPECT_EQ(before, SecurityText(target));
    harness::RemoveLink(link);
}

// A file made anew in place of a hard link is a new file: the other name's
// file keeps its bytes and its access list.
TEST(WebStartFolders, FreshFileNeverWritesThroughAHardLink)
{
    harness::Medium medium;
    medium.WriteFile("victim", "victim\r\n");
    ASSERT_TRUE(OpenToEveryone(medium.Path("victim")));
    const std::string before = SecurityText(medium.Path("victim"));
    ASSERT_TRUE(CreateHardLinkA(medium.Path("check.bat").c_str(), medium.Path("victim").c_str(),
                                nullptr));
    const std::vector<unsigned char> security = DeploymentSecurity(false, true);
    ASSERT_TRUE(CreateFreshFile(medium.Path("check.bat"), "@echo off\r\n", &security));
    EXPECT_EQ("victim\r\n", medium.ReadFile("victim"));
    EXPECT_EQ(before, SecurityText(medium.Path("victim")));
    EXPECT_EQ("@echo off\r\n", medium.ReadFile("check.bat"));
    CHandle made(OpenEntryItself(medium.Path("check.bat")));
    FolderFacts facts;
    ASSERT_TRUE(ReadEntryFacts(made.Get(), facts));
    EXPECT_EQ(1u, facts.links);
}

}  // namespace
