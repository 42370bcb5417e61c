// Security descriptors built as bytes. The system's own conversion of the
// text form is the reference under Wine (tests/win); here the layout is
// pinned down by hand.
#include "config/SecurityDescriptor.h"

#include <gtest/gtest.h>

namespace {

TEST(SidBytes, WritesTheBinaryFormOfWholeTexts)
{
    struct Case {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"S-1-5-18", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
        {"S-1-5-32-544", {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 32, 2, 0, 0}},
        {"S-1-5-21-1-2-4294967295",
         {1, 4, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 255, 255, 255, 255}},
        {"S-1-5", {1, 0, 0, 0, 0, 0, 0, 5}},
        {"S-1-5-21-1-2-3-1001_Classes", {}},  // a hive name, not an account
        {"S-2-5-18", {}},
        {"", {}},
        {"X-1-5", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, SidBytes(c.text)) << c.text;
}

TEST(SecurityDescriptor, WithoutOwnerTheListFollowsTheHeader)
{
    const std::vector<unsigned char> d =
        SecurityDescriptor({}, {{SidBytes("S-1-5-18"), kFileAllAccess, kInheritToAll}}, true);
    const std::vector<unsigned char> expected = {
        1, 0, 0x04, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0,
        2, 0, 28, 0, 1, 0, 0, 0,
        0, 3, 20, 0, 0xFF, 0x01, 0x1F, 0, 1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,
    };
    EXPECT_EQ(expected, d);
}

}  // namespace
