#include "check/CheckTool.h"

#include "check/MediumCheck.h"

#include "SetupVersion.h"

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
    "2 usage error.\n";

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

std::string Counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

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
            request.exeName = a.substr(6);
        } else if (StartsWith(a, "--env=") && a.find('=', 7) != std::string::npos) {
            const size_t eq = a.find('=', 7);
            request.environment.emplace_back(a.substr(6, eq - 6), a.substr(eq + 1));
        } else if (StartsWith(a, "-") && a != "-") {
            err << "setup-check: unknown option " << a << "\n" << kUsage;
            return kCheckUsage;
        } else if (dir.empty()) {
            dir = a;
        } else {
            err << "setup-check: one medium folder only (the setup's arguments follow --)\n"
                << kUsage;
            return kCheckUsage;
        }
    }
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

    const CheckResult result = CheckMedium(*medium, request);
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
            out << (d ? ",\n  " : "\n  ") << "{\"origin\": \"" << origin << "\", \"file\": "
                << (x.origin == Diagnostic::File ? Json(x.file) : "null")
                << ", \"line\": " << x.line << ", \"severity\": \"" << SeverityName(x.severity)
                << "\", \"rule\": " << Json(x.rule) << ", \"message\": " << Json(x.message) << "}";
        }
        out << "],\n \"errors\": " << errors << ", \"warnings\": " << warnings
            << ", \"notes\": " << notes;
        if (showCommand)
            out << ",\n \"command\": "
                << (result.command.empty() ? std::string("null") : Json(result.command));
        out << "}\n";
    } else {
        for (const Diagnostic& d : result.diagnostics)
            out << FormatDiagnostic(d, dir) << "\n";
        if (showCommand) {
            if (result.command.empty())
                out << "no Java command line: " << result.noCommand << "\n";
            else
                out << "Java command line (the medium's folder is " << kMediumPlaceholder
                    << ", machine facts in <>, paths in their long form):\n  " << result.command
                    << "\n";
        }
        out << "setup-check: " << dir << " (" << result.iniName
            << "): " << Counted(errors, "error", "errors") << ", "
            << Counted(warnings, "warning", "warnings") << ", " << Counted(notes, "note", "notes")
            << "\n";
    }
    return errors > 0 || (strict && warnings > 0) ? kCheckFailed : kCheckClean;
}
