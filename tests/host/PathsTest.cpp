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
    for (unsigned codePage : {1252u, 932u, 950u})
        for (const auto& c : cases)
            EXPECT_EQ(c.expected, ResolvePath(c.base, c.path, codePage))
                << codePage << ": " << c.base << " + " << c.path;
}

// Code page 932: 0x95 0x5C and 0x83 0x5C are characters whose second byte is
// a backslash's. They are no separators, and no separator is missing or
// merged beside them. In a single-byte code page the same bytes are a
// character and a backslash, as they always were.
TEST(ResolvePath, DoubleByteCharactersEndingInABackslashByte)
{
    const struct {
        unsigned codePage;
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {932, "C:\\\x95\x5C", "jre", "C:\\\x95\x5C\\jre"},
        {932, "C:\\\x95\x5C\\", "..\\jre", "C:\\jre"},
        {932, "C:\\a\\\x83\x5C", "..\\jre", "C:\\a\\jre"},
        {932, "C:\\cd\\", "\x95\x5C\\jre", "C:\\cd\\\x95\x5C\\jre"},
        {932, "C:\\cd\\", "\x83\x5C.\\x", "C:\\cd\\\x83\x5C.\\x"},
        {932, "C:\\cd\\", "\x83\x5C/x", "C:\\cd\\\x83\x5C\\x"},
        {932, "\\\\server\\\x95\x5C\\cd\\", "\\jre", "\\\\server\\\x95\x5C\\jre"},
        {1252, "C:\\\x95\x5C", "jre", "C:\\\x95\\jre"},
        {1252, "C:\\cd\\", "\x95\x5C\\jre", "C:\\cd\\\x95\\jre"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ResolvePath(c.base, c.path, c.codePage))
            << c.codePage << ": " << c.base << " + " << c.path;
}
