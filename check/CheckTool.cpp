/*
 * Turns a command line into one check of a medium and a report on it. RunCheckTool parses the
 * options, has the caller's openMedium open the folder or one-file program, collects diagnostics
 * and writes them as text or JSON before it picks the exit code. An archive reported as damaged
 * skips the other checks. Otherwise CheckMedium runs first and OneFileRules adds to its result, so
 * the counts must be taken after both. Nothing is kept between calls.
 */
#include "check/CheckTool.h"

#include "check/MediumCheck.h"
#include "check/PackSources.h"
#include "config/AsciiCase.h"
#include "pack/StarterRules.h"

#include "SetupVersion.h"
#include "app/EffectRules.h"

#include <algorithm>

namespace {

const char kUsage[] =
    "usage: setup-check [options] MEDIUM_DIR [-- SETUP_ARGS...]\n"
    "Checks an installation medium folder as setup.exe reads it.\n"
    "\n"
    "  --strict          warnings fail the check too\n"
    "  --format=text     diagnostics as compilers write them (the default)\n"
    "  --format=json     one JSON object, for tools\n"
    "  --show-command    print the Java command line a run would build\n"
    "  --exe=NAME        the setup's executable on the medium (default: found\n"
    "                    from the folder, else setup.exe); the INI file follows it\n"
    "  --env=NAME=VALUE  an environment variable of the target machine\n"
    "                    (repeatable); others are shown as <NAME>\n"
    "  -- SETUP_ARGS     the command line the medium is started with\n"
    "  --version         print the version of setup-check (and of the setup.exe\n"
    "                    released with it)\n"
    "\n"
    "Exit code: 0 clean, 1 an error was found (or a warning, with --strict),\n"
    "2 usage error, 3 a damaged one-file setup.\n";

// JSON text: every byte above 127 is taken as a character of the ANSI code
// page's Latin range; control bytes are escaped.
std::string Json(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u >= 0x7f) {
            out += std::string("\\u00") + hex[u >> 4] + hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Only exactly 1 takes the singular, so zero reads "0 errors".
std::string Counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    // compare clips the length to the end of s, so a text shorter than the prefix simply compares
    // unequal and needs no length test.
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Walks depth first and appends to names, a folder ahead of its contents. A folder that cannot be
// listed adds nothing below its own name, and no error is raised.
void ListNames(IMediumFiles& medium, const std::string& folder, std::vector<std::string>& names)
{
    std::vector<MediumEntry> entries;
    if (!medium.List(folder, entries))
        return;
    for (const MediumEntry& e : entries) {
        // rel keeps the backslashes for the next List call, while name gets the archive's
        // spelling: bin inside jre is listed as jre\bin but recorded as jre/bin/, the final slash
        // marking a folder.
        const std::string rel = folder.empty() ? e.name : folder + "\\" + e.name;
        std::string name = rel;
        for (char& c : name)
            if (c == '\\')
                c = '/';
        names.push_back(e.folder ? name + "/" : name);
        if (e.folder)
            ListNames(medium, rel, names);
    }
}

// Origin, file and line stay as Diagnostic initialises them.
Diagnostic MediumError(const char* rule, const std::string& message)
{
    Diagnostic d;
    d.severity = Severity::Error;
    d.rule = rule;
    d.message = message;
    return d;
}

// What setup-pack and the one-file starter refuse, told of a folder as of a
// packed program, by the rules setup-pack applies (check/PackSources.h):
// names a one-file setup cannot carry, and a program to run that is missing
// or no Windows program.
void OneFileRules(IMediumFiles& medium, const std::string& askedExe, CheckResult& result)
{
    // Needs result.exeName from CheckMedium when the medium is a folder. damage goes unread here,
    // because RunCheckTool calls this only after Packed has reported none.
    std::vector<std::string> names;
    std::string damage;
    const bool packed = medium.Packed(names, damage);
    if (!packed)
        ListNames(medium, "", names);
    // Sorting makes the order of the findings independent of the order in which the medium lists
    // its files.
    std::sort(names.begin(), names.end());
    for (const std::string& problem : PackNameProblems(names))
        result.diagnostics.push_back(
            MediumError("one-file", problem + ": setup-pack and the one-file starter refuse it"));

    // A one-file program runs the program it was packed for (setup.exe
    // unless setup-pack --exe named another), whatever --exe says.
    const std::string sealed = packed ? medium.PackedSetupName() : std::string();
    std::string program = !packed ? result.exeName : sealed.empty() ? std::string(kSetupEntry) : sealed;
    if (packed && !askedExe.empty() && !EqualNoCase(askedExe, program))
        result.diagnostics.push_back(MediumError(
            "one-file", "--exe " + askedExe + ": a one-file setup runs its " + program +
                            " and no other program"));
    // The whole name must match, so bin/setup.exe does not count, nor does a walked folder
    // recorded as setup.exe/. Of names that differ only in case, the last in sorted order is
    // taken. found points into names, which must not change from here on.
    const std::string* found = nullptr;
    for (const std::string& name : names)
        if (EqualNoCase(name, program))
            found = &name;
    // Declared outside the chain because the message needs it too: empty bytes get a text of their
    // own, others the problem that WindowsProgramProblem names. Read is reached only once a name
    // was found.
    std::string bytes;
    if (!found)
        result.diagnostics.push_back(MediumError(
            "program", "there is no " + program + " at the top of the medium" +
                           (packed ? ": the starter has nothing to run" : ": nothing runs")));
    else if (!medium.Read(*found, bytes) || !WindowsProgramProblem(bytes).empty())
        result.diagnostics.push_back(MediumError(
            "program", *found + ": " +
                           (bytes.empty() ? std::string("an empty file or unreadable, not a Windows program")
                                          : WindowsProgramProblem(bytes)) +
                           ": Windows cannot start it"));
}

}  // namespace

// Arguments are handled from left to right, so --help or --version ends the run at once, unless a
// bad argument before it has already returned kCheckUsage.
int RunCheckTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::function<std::unique_ptr<IMediumFiles>(const std::string&)>& openMedium)
{
    bool strict = false, json = false, showCommand = false;
    std::string dir;
    CheckRequest request;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kCheckClean;
        }
        if (a == "--version") {
            out << "setup-check " SETUP_VERSION_TEXT "\n";
            return kCheckClean;
        }
        if (a == "--strict") {
            strict = true;
        } else if (a == "--format=text") {
            json = false;
        } else if (a == "--format=json") {
            json = true;
        } else if (a == "--show-command") {
            showCommand = true;
        } else if (StartsWith(a, "--exe=") && a.size() > 6) {
            // 6 is the length of "--exe=". With nothing after it the size test fails and the
            // argument is refused as an unknown option.
            request.exeName = a.substr(6);
        } else if (StartsWith(a, "--env=") && a.find('=', 7) != std::string::npos) {
            // The search starts at 7 so that the name has at least one character: --env==x is
            // refused. --env=A=b=c finds eq at 7 and gives the name A and the value b=c; an empty
            // value is allowed.
            const size_t eq = a.find('=', 7);
            request.environment.emplace_back(a.substr(6, eq - 6), a.substr(eq + 1));
        } else if (StartsWith(a, "-") && a != "-") {
            err << "setup-check: unknown option " << a << "\n" << kUsage;
            return kCheckUsage;
        } else if (dir.empty()) {
            // A lone "-" also arrives here and is taken as a folder name.
            dir = a;
        } else {
            err << "setup-check: one medium folder only (the setup's arguments follow --)\n"
                << kUsage;
            return kCheckUsage;
        }
    }
    // i stands just past "--", or at args.size() if there was none, which leaves setupArgs empty.
    // For D -- -x it is 2, and only -x is copied.
    request.setupArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    if (dir.empty()) {
        err << "setup-check: no medium folder given\n" << kUsage;
        return kCheckUsage;
    }
    std::unique_ptr<IMediumFiles> medium = openMedium(dir);
    if (!medium) {
        err << "setup-check: " << dir << ": neither a medium folder nor a one-file setup\n";
        return kCheckUsage;
    }

    // A one-file program the starter would refuse is told as that alone:
    // nothing in it can be trusted.
    std::vector<std::string> archived;
    std::string damage;
    // Packed has to run before damage is read, and the order of the && ensures it.
    const bool damaged = medium->Packed(archived, damage) && !damage.empty();
    CheckResult result;
    if (damaged) {
        // CheckMedium does not run on this path, so the names that the report prints are set here.
        // command stays empty, and noCommand explains why.
        result.exeName = kSetupEntry;
        result.iniName = "setup.ini";
        result.noCommand = "the one-file setup is damaged";
        result.diagnostics.push_back(MediumError("damaged", damage + ": the starter refuses it"));
    } else {
        // A packed program's INI file is named after the program it runs.
        if (request.exeName.empty())
            request.exeName = medium->PackedSetupName();
        result = CheckMedium(*medium, request);
        // If exeName was filled in from PackedSetupName, it equals the program worked out there,
        // so the complaint about --exe arises only for a name given by the user.
        OneFileRules(*medium, request.exeName, result);
    }
    // Shown as the log shows it: a build log or a ticket is no place for a
    // password the medium hands to its installer.
    const std::string command = MaskSecrets(result.command, SecretEnd::Blank, kMediumCodePage);
    const int errors = result.Count(Severity::Error);
    const int warnings = result.Count(Severity::Warning);
    const int notes = result.Count(Severity::Note);
    if (json) {
        out << "{\"medium\": " << Json(dir) << ", \"exe\": " << Json(result.exeName)
            << ", \"ini\": " << Json(result.iniName) << ",\n \"diagnostics\": [";
        for (size_t d = 0; d < result.diagnostics.size(); ++d) {
            const Diagnostic& x = result.diagnostics[d];
            const char* origin = x.origin == Diagnostic::File          ? "file"
                                 : x.origin == Diagnostic::CommandLine ? "command line"
                                                                       : "medium";
            // The comma goes before each object but the first, which leaves none trailing; file is
            // null unless the origin is a file.
            out << (d ? ",\n  " : "\n  ") << "{\"origin\": \"" << origin << "\", \"file\": "
                << (x.origin == Diagnostic::File ? Json(x.file) : "null")
                << ", \"line\": " << x.line << ", \"severity\": \"" << SeverityName(x.severity)
                << "\", \"rule\": " << Json(x.rule) << ", \"message\": " << Json(x.message) << "}";
        }
        out << "],\n \"errors\": " << errors << ", \"warnings\": " << warnings
            << ", \"notes\": " << notes;
        // The command key appears only on request, and is null when no command could be built.
        if (showCommand)
            out << ",\n \"command\": "
                << (command.empty() ? std::string("null") : Json(command));
        out << "}\n";
    } else {
        for (const Diagnostic& d : result.diagnostics)
            out << FormatDiagnostic(d, dir) << "\n";
        if (showCommand) {
            if (result.command.empty())
                out << "no Java command line: " << result.noCommand << "\n";
            else
                out << "Java command line (the medium's folder is " << kMediumPlaceholder
                    << ", machine facts in <>, paths in their long form):\n  " << command
                    << "\n";
        }
        out << "setup-check: " << dir << " (" << result.iniName
            << "): " << Counted(errors, "error", "errors") << ", "
            << Counted(warnings, "warning", "warnings") << ", " << Counted(notes, "note", "notes")
            << "\n";
    }
    // Must come before the error count is tested: the damage is itself an error and would
    // otherwise return kCheckFailed.
    if (damaged)
        return kCheckDamaged;
    // Notes never change the exit code. Two warnings and no errors are clean, but fail with
    // --strict.
    return errors > 0 || (strict && warnings > 0) ? kCheckFailed : kCheckClean;
}
