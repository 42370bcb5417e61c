// The one-file starter's private folder: its descriptor is the very bytes
// the system makes of the text form (built without the system's help, which
// is missing before Windows 2000).
#include "pack/StarterRules.h"

#include "config/SecurityDescriptor.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

namespace {

TEST(PrivateFolderSecurity, IsTheSystemsDescriptorOfItsTextForm)
{
    struct Case {
        const char* user;
        const char* text;
    } cases[] = {
        {"S-1-5-21-1-2-3-1001",
         "D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"},
        {"", "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> system = harness::DescriptorOfText(c.text);
        ASSERT_FALSE(system.empty()) << c.text;
        const std::vector<unsigned char> user =
            *c.user ? SidBytes(c.user) : std::vector<unsigned char>();
        EXPECT_EQ(system, PrivateFolderSecurity(user)) << c.text;
    }
}

}  // namespace
