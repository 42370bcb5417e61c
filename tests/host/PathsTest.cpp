#include "config/Paths.h"

#include <gtest/gtest.h>

TEST(ResolvePath, Cases)
{
    const struct {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\setup", "jre", "C:\\setup\\jre"},
        {"C:\\setup\\", "..\\jre", "C:\\jre"},
        {"C:\\setup", "\\jre", "C:\\jre"},
        {"C:\\setup", "D:\\jre", "D:\\jre"},
        {"C:\\setup", "D:jre", "D:jre"},
        {"C:\\a\\", "..\\..\\x", "\\x"},  // above the root: the drive is gone
        {"C:\\cd\\", ".\\setup*.jar", "C:\\cd\\setup*.jar"},
        {"C:\\cd\\", "sub/dir/setup.jar", "C:\\cd\\sub\\dir\\setup.jar"},
        {"", "sub/dir/setup.jar", "sub\\dir\\setup.jar"},
        {"C:\\cd", "", ""},
        // A path that begins with a slash keeps all its slashes.
        {"C:\\cd", "/a/b", "C:\\cd\\/a/b"},
        {"C:\\cd\\", "a\\.\\b\\\\c", "C:\\cd\\a\\b\\c"},
        {"C:\\cd\\", "a\\..\\b", "C:\\cd\\a\\..\\b"},
        {"C:\\cd\\", "..", "C:\\cd\\.."},
        {"C:\\", "jre", "C:\\jre"},
        {"C:\\x\\y", "..\\..\\..\\z", "\\z"},
        {"C", "j", "C\\j"},
        {"C:\\", "\\", "C:\\"},
        // A medium on a network share: its two leading backslashes stay.
        {"\\\\server\\share\\cd", "jre", "\\\\server\\share\\cd\\jre"},
        {"\\\\server\\share\\cd\\", "..\\jre", "\\\\server\\share\\jre"},
        {"\\\\server\\share\\cd\\", "\\jre", "\\\\server\\share\\jre"},
        {"\\\\server\\share\\cd\\", "a\\\\b", "\\\\server\\share\\cd\\a\\b"},
        {"C:\\cd\\", "\\\\server\\share\\x", "\\\\server\\share\\x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ResolvePath(c.base, c.path)) << c.base << " + " << c.path;
}
