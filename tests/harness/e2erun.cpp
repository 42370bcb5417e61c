// Runs setup.exe on a copy of a medium folder, as a user would start it,
// and tells what happened: dialogs shown, programs started.
// Usage: e2erun MEDIUM_FOLDER [--version WINE_VERSION] [-- setup arguments]
#include "tests/harness/Harness.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2erun MEDIUM_FOLDER [--version NAME] [-- ARGS...]\n");
        return 2;
    }
    std::string from = argv[1];
    if (from.back() != '\\')
        from += '\\';
    harness::RunOptions options;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version" && i + 1 < argc) {
            options.windowsVersion = argv[++i];
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                options.args += (options.args.empty() ? "" : " ") + std::string(argv[i]);
        }
    }
    try {
        harness::Medium medium;
        medium.CopyFolder(from);
        std::printf("Medium copied from %s to %s\n", from.c_str(), medium.Dir().c_str());
        std::printf("Starting %s%s%s\n", medium.ExeName().c_str(),
                    options.args.empty() ? "" : " ", options.args.c_str());
        harness::RunResult result = harness::RunMedium(medium, options);
        std::printf("%s", result.Report().c_str());
        return result.timedOut ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2erun: %s\n", e.what());
        return 1;
    }
}
