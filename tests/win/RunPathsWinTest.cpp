/*
 * Checks calls about the running process against the live system: reading a current directory
 * longer than MAX_PATH, and naming the program's own file. The first test builds a deep chain of
 * folders, enters it and reads it back, then returns to the saved directory and deletes the chain
 * before comparing anything, so a mismatch leaves no folders behind.
 */
#include "app/RunPaths.h"
#include "app/SetupApp.h"

#include <gtest/gtest.h>

namespace {

std::string TempFolder()
{
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    return buf;
}

std::wstring Extended(const std::string& path)
{
    // The prefix switches off path normalisation, so path must be absolute with backslashes;
    // widening goes byte by byte, which suits ASCII only.
    return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

}  // namespace

TEST(CurrentDirectory, IsReadWithoutALengthLimit)
{
    char saved[MAX_PATH * 4];
    GetCurrentDirectoryA(sizeof saved, saved);

    // The ANSI calls stop at MAX_PATH: build the folders with the extended form.
    std::string dir = TempFolder() + "longcwd-" + std::to_string(GetCurrentProcessId());
    std::vector<std::string> made;
    for (;;) {
        ASSERT_TRUE(CreateDirectoryW(Extended(dir).c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS)
            << GetLastError();
        made.push_back(dir);
        if (dir.size() > 300)
            break;
        dir += "\\" + std::string(40, 'd');
    }
    bool entered = SetCurrentDirectoryA(dir.c_str()) || SetCurrentDirectoryW(Extended(dir).c_str());
    DWORD error = GetLastError();
    std::string got = entered ? GetCurrentDirectoryString() : std::string();
    // Windows holds the current directory open, so the process must leave it before the folders
    // can go, deepest first since only empty ones are removed.
    SetCurrentDirectoryA(saved);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        RemoveDirectoryW(Extended(*it).c_str());

    if (!entered) {
        // Windows keeps the current directory below MAX_PATH unless the
        // process is long-path aware (Wine likewise).
        GTEST_SKIP() << "this system refuses a current directory of " << dir.size()
                     << " characters (error " << error << ")";
    }
    EXPECT_GT(got.size(), 260u);
    EXPECT_EQ(dir, got);
}

TEST(ModulePath, NamesTheRunningProgram)
{
    std::string path = GetModulePath(nullptr);
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(".exe", path.substr(path.size() - 4));
    EXPECT_EQ("win_tests", ExeBaseName(path, GetACP()));
}
