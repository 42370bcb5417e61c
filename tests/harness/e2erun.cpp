// Runs setup.exe on a copy of a medium folder, as a user would start it,
// and tells what happened: dialogs shown, programs started.
// Usage: e2erun MEDIUM_FOLDER [--version WINE_VERSION] [--java [--launcher FOLDER]]
//               [-- setup arguments]
// With --java the medium carries the sample Java home and installer (see
// examples/medium): it waits for the Java installer to end and tells what
// the setup found, the command line it started and what Java received.
// --launcher names the folder of the sample launcher the setup is expected
// to start when that is an installed runtime's rather than the medium's.
#include "tests/harness/Harness.h"
#include "tests/harness/JavaClient.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>

namespace {

const char kPropertyPrefix[] = "-D";

// An argument as it would be written on a command line.
std::string Shown(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    return "\"" + arg + "\"";
}

std::string JavaReport(const harness::JavaClientRun& run)
{
    std::ostringstream s;
    if (run.received.empty()) {
        s << "\nThe Java launcher of the medium was not started.\n";
        return s.str();
    }
    const std::vector<std::string>& argv = run.received;
    std::string jar, classForm;
    for (size_t i = 1; i + 1 < argv.size(); ++i) {
        if (argv[i] == "-jar")
            jar = argv[i + 1];
        else if (argv[i] == "-classpath")
            classForm = argv[i + 1];
    }
    const bool installed =
        harness::PropertySent(argv, "com.orbelta.install.validlocaljvm") == "true";

    s << "\nWhat the setup found\n";
    s << "  Windows version  " << harness::PropertySent(argv, "com.orbelta.system.os") << "\n";
    s << "  JVM              " << argv[0]
      << (installed ? " (installed, found in the registry)" : " (delivered with the medium)") << "\n";
    if (!jar.empty())
        s << "  Jar              " << jar << "\n";
    else
        s << "  Class path       " << classForm << " (no jar matched)\n";

    s << "\nCommand line it started (as the launcher received it, one argument a line)\n";
    size_t properties = 0;
    for (size_t i = 0; i < argv.size(); ++i) {
        if (argv[i].compare(0, 2, kPropertyPrefix) == 0) {
            ++properties;
            continue;
        }
        if (properties && i > 0 && argv[i - 1].compare(0, 2, kPropertyPrefix) == 0)
            s << "  ... " << properties << " system properties (-Dname=value), see below\n";
        s << "  " << Shown(argv[i]);
        if ((argv[i] == "-jar" || argv[i] == "-classpath") && i + 1 < argv.size())
            s << " " << Shown(argv[++i]);
        s << "\n";
    }
    s << "The launcher ran " << run.java << " with the jar path made a Linux path; ";
    s << (run.finished ? "exit code " + std::to_string(run.exitCode) : std::string("it did not end"))
      << ".\n";
    for (const auto& e : run.errors)
        s << "Launcher error: " << e << "\n";

    if (run.jvm.empty()) {
        s << "\nThe Java installer wrote no report. What the virtual machine printed:\n"
          << run.output;
        return s.str();
    }
    s << "\nSystem properties the Java installer received (" << run.jvm << ")\n";
    size_t width = 8;
    for (const auto& p : run.properties)
        width = std::max(width, p.first.size());
    s << "  " << std::string("property") << std::string(width - 8, ' ') << " | value\n";
    s << "  " << std::string(width, '-') << "-+-" << std::string(24, '-') << "\n";
    size_t differ = 0;
    for (const auto& p : run.properties) {
        const bool same = harness::PropertySent(argv, p.first) == p.second;
        differ += same ? 0 : 1;
        s << "  " << p.first << std::string(width - p.first.size(), ' ') << " | " << p.second
          << (same ? "" : "   <- sent: " + harness::PropertySent(argv, p.first)) << "\n";
    }
    s << "Program arguments received:";
    if (run.arguments.empty())
        s << " none";
    for (const auto& a : run.arguments)
        s << " " << Shown(a);
    s << "\n";
    if (differ == 0 && run.properties.size() == properties)
        s << "All " << properties << " properties arrived exactly as setup.exe sent them.\n";
    else
        s << differ << " of " << run.properties.size() << " properties received differ, "
          << properties << " were sent.\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2erun MEDIUM_FOLDER [--version NAME] "
                             "[--java [--launcher FOLDER]] [-- ARGS...]\n");
        return 2;
    }
    std::string from = argv[1];
    if (from.back() != '\\')
        from += '\\';
    harness::RunOptions options;
    bool java = false;
    std::string launcherFolder;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version" && i + 1 < argc) {
            options.windowsVersion = argv[++i];
        } else if (a == "--launcher" && i + 1 < argc) {
            launcherFolder = argv[++i];
        } else if (a == "--java") {
            java = true;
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
        std::string report = result.Report();
        if (java) {
            // The Java launcher is a Linux program: it does not show among
            // the programs the harness records.
            const std::string none = "No program was started.\n";
            const std::string::size_type at = report.find(none);
            if (at != std::string::npos)
                report.erase(at, none.size());
            harness::JavaClientRun run = harness::WaitForJavaClient(medium, 60000, launcherFolder);
            report += JavaReport(run);
            if (!run.finished)
                result.timedOut = true;
        }
        // Texts are in the ANSI code page; the terminal reads UTF-8.
        std::printf("%s", harness::AnsiToUtf8(report).c_str());
        return result.timedOut ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "e2erun: %s\n", e.what());
        return 1;
    }
}
