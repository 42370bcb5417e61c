// The one-file starter's private folder: its descriptor is the very bytes
// the system makes of the text form (built without the system's help, which
// is missing before Windows 2000).
#include "pack/StarterRules.h"

#include "config/SecurityDescriptor.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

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
        PSECURITY_DESCRIPTOR system = nullptr;
        ULONG size = 0;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(c.text, SDDL_REVISION_1,
                                                                         &system, &size));
        const auto* bytes = static_cast<const unsigned char*>(system);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size),
                  PrivateFolderSecurity(*c.user ? SidBytes(c.user) : std::vector<unsigned char>()))
            << c.text;
        LocalFree(system);
    }
}

}  // namespace
