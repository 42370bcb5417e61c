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

// The owner as the system hands a descriptor out: self-relative, owner at
// any offset; anything that does not hold one whole gives no owner.
TEST(DescriptorOwner, ReadsTheOwnerOfSelfRelativeDescriptors)
{
    const std::vector<unsigned char> user = SidBytes("S-1-5-21-1-2-4294967295-1000");
    EXPECT_EQ("S-1-5-21-1-2-4294967295-1000", DescriptorOwner(SecurityDescriptor(user, {}, false)));
    EXPECT_EQ("S-1-5-32-544",
              DescriptorOwner(SecurityDescriptor(SidBytes("S-1-5-32-544"),
                                                 {{SidBytes("S-1-5-18"), kFileAllAccess, 0}}, true)));
    // The owner after the access list, as Windows often lays it out.
    std::vector<unsigned char> late = SecurityDescriptor({}, {{SidBytes("S-1-5-18"), 1, 0}}, false);
    const size_t owner = late.size();
    late.insert(late.end(), {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0});
    late[4] = static_cast<unsigned char>(owner);
    EXPECT_EQ("S-1-5-18", DescriptorOwner(late));

    EXPECT_EQ("", DescriptorOwner(SecurityDescriptor({}, {}, false)));  // no owner
    std::vector<unsigned char> cut = SecurityDescriptor(user, {}, false);
    cut.resize(20 + 8 + 4 * 4 - 1);  // the last sub-authority is cut short
    EXPECT_EQ("", DescriptorOwner(cut));
    std::vector<unsigned char> absolute = SecurityDescriptor(user, {}, false);
    absolute[3] &= 0x7F;  // pointers, not offsets: nothing to read here
    EXPECT_EQ("", DescriptorOwner(absolute));
    EXPECT_EQ("", DescriptorOwner({}));
}

}  // namespace
