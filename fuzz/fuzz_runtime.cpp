// A Java home's release file and any version text, as a runtime's files and
// registry keys may hold them: nothing crashes, and no version read from
// garbage ranks above a three-digit feature release.
#include "java/RuntimeRules.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const ReleaseFacts facts = ParseReleaseFile(input);
    for (const std::string* text : {&input, &facts.version, &facts.runtimeVersion}) {
        const JavaVersion v = ParseJavaVersion(*text);
        if (v.Known() && (v.feature > 999 || v.interim > 99999 || v.update > 99999 || v.build > 99999))
            std::abort();
    }
    (void)ArchFromText(facts.arch);
    (void)PeMachineOf(input);
    return 0;
}
