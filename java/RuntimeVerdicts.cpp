// The verdict texts, apart from the rules: only a program that reports the
// verdicts links them in.
#include "java/RuntimeRules.h"

const char* VerdictText(RuntimeVerdict verdict)
{
    static const char* const texts[] = {
        "not judged",
        "taken: the best that meets the requirement",
        "left: meets the requirement, but another is preferred",
        "left: a launcher stub, not a Java home",
        "left: stale, the home has no bin\\javaw.exe or bin\\java.exe",
        "left: not of the required vendor",
        "left: no bin\\javac.exe where a JDK is required",
        "left: a 64-bit runtime on 32-bit Windows",
        "left: not of the required architecture",
        "left: version unknown",
        "left: below the required version",
        "left: not of the required feature release",
    };
    return texts[static_cast<int>(verdict)];
}
