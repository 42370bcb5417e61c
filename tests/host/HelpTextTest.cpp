#include "ui/HelpText.h"

#include <gtest/gtest.h>

TEST(HelpDialogTitle, ExecutableNameWithoutAProductElseInstallerForNameAndVersion)
{
    const struct {
        const char* name;
        const char* version;
        const char* exe;
        const char* title;
    } cases[] = {
        {"", "", "setup", "setup"},
        {"", "2.1", "install", "install"},
        {"Demo", "2.1", "setup", "Installer for Demo 2.1"},
        {"Demo", "", "setup", "Installer for Demo "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.title, HelpDialogTitle(c.name, c.version, c.exe)) << c.name << "/" << c.version;
}
