// The file tests and short paths on real folders.
#include "app/SetupApp.h"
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
