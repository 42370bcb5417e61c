/*
 * Plays through a start of setup.exe against one medium and collects what goes wrong. CheckMedium
 * builds a CChecker for a single Run, which picks the executable, reads its INI file, applies the
 * command line's options, runs the rules that fit the resulting mode and sorts the diagnostics.
 * Paths are resolved by Lookup, which matches them part by part against the folder listings that
 * Listing caches. The steps share m_settings and m_ini and depend on their order: a position names
 * an INI file by its index in m_ini, so a file is entered there before anything is reported about
 * it.
 */
#include "check/MediumCheck.h"

#include "check/Checker.h"
#include "config/Messages.h"

#include "app/RunPaths.h"
#include "config/Options.h"

#include <algorithm>

// Windows allows no angle brackets in a file name, so no real path can be taken for this one. The
// extern declaration in the header gives the constant external linkage; const alone would keep it
// local to this file.
const char kMediumPlaceholder[] = "X:\\<medium>";

namespace check {

// The closing separator is part of the prefix, so a sibling such as "X:\<medium>2\a" does not pass
// for a path on the medium.
const std::string kBase = std::string(kMediumPlaceholder) + "\\";

std::string LowerText(std::string s)
{
    for (char& c : s)
        c = Lower(c);
    return s;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A text for a message, in double quotes, control bytes made visible.
std::string Quote(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for
        // control bytes; as unsigned it is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7f)
            out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
        else
            out += c;
    }
    return out + "\"";
}

std::string SectionName(const std::string& section)
{
    return "[" + section + "]";
}

// Replaces each %NAME% that Find knows. With A unknown and B set to x, "%A%B%" first yields "%A";
// the sign after A then opens "%B%", and the result is "%Ax".
std::string CTargetHost::ExpandProcessEnvironment(const std::string& text)
{
    // One pass over the text, as the system expands: known names are
    // replaced, unknown ones stay, and their closing sign may open the next.
    std::string out;
    size_t i = 0;
    for (;;) {
        const size_t open = text.find('%', i);
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        // Without a second percent sign there is nothing left to expand, so the rest is copied as
        // it stands, a lone sign included.
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            return out;
        }
        const std::string* value = Find(text.substr(open + 1, close - open - 1));
        if (value) {
            out.append(text, i, open - i);
            out += *value;
            i = close + 1;
        } else {
            out.append(text, i, close - i);
            // The scan resumes on the closing sign itself, not behind it, which is what lets that
            // sign open the next name.
            i = close;
        }
    }
}

// ---------------------------------------------------------------------------
// The medium

const std::vector<MediumEntry>* CChecker::Listing(const std::string& folder)
{
    // A folder that could not be listed is cached too, with ok false, so each folder is asked for
    // once. The returned pointer leads into this cache; null means the folder could not be listed.
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        std::vector<MediumEntry> entries;
        const bool ok = m_files.List(folder, entries);
        // File systems deliver entries in differing orders. Sorting by name makes the choice among
        // names equal but for case, and the order of names in a message, the same everywhere.
        std::sort(entries.begin(), entries.end(),
                  [](const MediumEntry& a, const MediumEntry& b) { return a.name < b.name; });
        it = m_listings.emplace(folder, std::make_pair(ok, entries)).first;
    }
    return it->second.first ? &it->second.second : nullptr;
}

// Works in two passes: the text is first reduced to its parts, then each part is matched in the
// listing of the folder found so far. actual collects the spelling on the medium and asked the
// spelling in the request. When a part is missing, asked ends with that part and actual with the
// last folder that was found.
Found CChecker::Lookup(const std::string& rel)
{
    Found f;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t cut = rel.find_first_of("\\/", start);
        const std::string part = rel.substr(start, cut == std::string::npos ? cut : cut - start);
        // ".." takes back the part before it, so "a\..\b" becomes "b" without "a" having to exist.
        // With nothing to take back the path leaves the medium, and the search ends before a
        // folder is listed.
        if (part == "..") {
            if (parts.empty()) {
                f.outside = true;
                return f;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    // These values stand when no part is left: "" and "." name the medium itself, which exists and
    // is a folder.
    f.exists = true;
    f.folder = true;
    for (const std::string& part : parts) {
        f.asked += (f.asked.empty() ? "" : "\\") + part;
        // A file in the middle of a path has no listing, so list is null and the next part counts
        // as missing.
        const std::vector<MediumEntry>* list = Listing(f.actual);
        const MediumEntry* hit = nullptr;
        if (list) {
            // An exact match goes first. Only without one does the first entry equal but for case
            // count, so with both "Setup.ini" and "setup.ini" present a request for "setup.ini"
            // reports no difference in case.
            for (const MediumEntry& e : *list)
                if (e.name == part)
                    hit = &e;
            for (size_t i = 0; !hit && i < list->size(); ++i)
                if (EqualNoCase((*list)[i].name, part))
                    hit = &(*list)[i];
        }
        if (!hit) {
            f.exists = false;
            f.folder = false;
            return f;
        }
        // One differing part is enough, be it a folder or the file, so the flag is carried along
        // and not overwritten.
        f.caseDiffers = f.caseDiffers || hit->name != part;
        f.actual += (f.actual.empty() ? "" : "\\") + hit->name;
        f.folder = hit->folder;
    }
    return f;
}

// Strips the medium's prefix, ignoring case: "X:\<medium>\lib\a.jar" gives "lib\a.jar". The folder
// without its closing separator, "X:\<medium>", is accepted too and leaves rel empty.
bool CChecker::InMedium(const std::string& path, std::string& rel)
{
    rel.clear();
    if (path.size() < kBase.size() || !EqualNoCase(path.substr(0, kBase.size()), kBase))
        return path.size() + 1 == kBase.size() && EqualNoCase(path + "\\", kBase);
    rel = path.substr(kBase.size());
    return true;
}

// A name given in the request wins unchecked. Otherwise setup.exe is the answer when it has its
// INI file, then the only program that has one, and setup.exe again when there is none or the
// choice is open.
std::string CChecker::ChooseExe()
{
    if (!m_request.exeName.empty())
        return m_request.exeName;
    // The INI name follows the executable: an executable beside an INI file
    // of its own name is the setup, setup.exe when there are several.
    std::vector<std::string> withIni;
    if (const std::vector<MediumEntry>* root = Listing("")) {
        for (const MediumEntry& e : *root) {
            // Five characters are the least that leave a name before ".exe"; the test also keeps
            // substr from starting before the beginning of a shorter name.
            if (e.folder || e.name.size() < 5 || !EqualNoCase(e.name.substr(e.name.size() - 4), ".exe"))
                continue;
            const std::string ini = ExeBaseName(e.name, kMediumCodePage) + ".ini";
            for (const MediumEntry& other : *root)
                if (!other.folder && EqualNoCase(other.name, ini))
                    withIni.push_back(e.name);
        }
    }
    for (const std::string& exe : withIni)
        if (EqualNoCase(exe, "setup.exe"))
            return "setup.exe";
    if (withIni.size() == 1)
        return withIni[0];
    if (withIni.size() > 1) {
        std::string names;
        for (const std::string& exe : withIni)
            names += (names.empty() ? "" : ", ") + exe;
        Add(Where(), Severity::Warning, "several-setups",
            "the medium holds several programs with an INI file of their name (" + names +
                "): checked as setup.exe; name the one to check with --exe");
    }
    return "setup.exe";
}

// ---------------------------------------------------------------------------
// Diagnostics

void CChecker::Add(const Where& where, Severity severity, const char* rule,
                   const std::string& message)
{
    Diagnostic d;
    d.origin = where.origin;
    if (where.origin == Diagnostic::File && where.file >= 0) {
        d.file = m_ini[static_cast<size_t>(where.file)].file;
        d.line = where.line;
    }
    d.severity = severity;
    d.rule = rule;
    d.message = message;
    m_out.push_back(d);
}

// Makes a position from an index into m_ini; a negative index, as FileIndex gives for an unknown
// file, stands for the medium as a whole.
Where CChecker::At(int file, int line) const
{
    Where w;
    w.origin = file < 0 ? Diagnostic::Medium : Diagnostic::File;
    w.file = file;
    w.line = line;
    return w;
}

// Says where a setting came from: the command line, or the INI file read last. ReadIni sets m_last
// only at its end, so while a file is being read this still points at the one before it.
Where CChecker::WhereOf(const char* section, const char* key, bool fromOption) const
{
    if (fromOption) {
        Where w;
        w.origin = Diagnostic::CommandLine;
        return w;
    }
    if (m_last < 0)
        return Where();
    return At(m_last, m_ini[static_cast<size_t>(m_last)].LineOf(section, key));
}

void CChecker::CaseRule(const Where& where, const Found& found)
{
    if (found.exists && found.caseDiffers)
        Add(where, Severity::Warning, "letter-case",
            "the medium has " + Quote(found.actual) + " where setup.exe asks for " +
                Quote(found.asked) +
                ": Windows finds it, a case-sensitive copy of the medium does not");
}

// ---------------------------------------------------------------------------
// The INI files

bool CChecker::ReadIni(const std::string& name)
{
    const Found found = Lookup(name);
    if (!found.exists || found.folder)
        return false;
    std::string bytes;
    if (!m_files.Read(found.actual, bytes))
        return false;

    // A file read again (-ini naming the INI file itself) counts again; what
    // is wrong in it is told once.
    int index = FileIndex(found.actual);
    const bool again = index >= 0;
    if (!again) {
        m_ini.emplace_back();
        index = static_cast<int>(m_ini.size()) - 1;
        // The name has to be set before CaseRule and Lint run, since Add fetches it from this
        // entry.
        m_ini.back().file = found.actual;
        CaseRule(At(index, 0), found);
        Lint(m_ini.back(), index, bytes);
    }

    CIniModel model(found.actual, m_host);
    model.SetSilentDuplicates(true);
    // A file with the UTF-8 mark reads as setup.exe reads it; which ANSI code
    // page its settings then take is the target's, so they stay as written.
    std::string text = bytes;
    const bool utf8 = TakeUtf8Ini(text, [](const std::string& line) { return line; });
    model.ReadText(text);
    const IniFacts& f = m_ini[static_cast<size_t>(index)];
    // The checks run on the first reading only, but the settings below are read each time, as
    // setup.exe does with a file it is given twice.
    if (!again && !f.unreadable) {
        ValueRules(f, index);
        ListRules(model, f, index);
        // Index 0 is the first file read, normally the one beside the executable. [Pack] and the
        // messages are taken from it alone; files added by -ini do not contribute to them.
        if (index == 0) {
            PackRules(f, index, m_identity);
            // Text from a file with the UTF-8 mark needs no conversion, hence the null; text from
            // other files goes through TextAsUtf8.
            m_messages.Read(model, utf8 ? nullptr : TextAsUtf8);
        }
    }

    ReadIniValues(model, m_settings);
    ReadIniLists(model, m_settings, [this, index](const std::string& identifier,
                                                  const std::string& key) {
        // Only a pair with both halves filled becomes a candidate. Its position is the line of the
        // section, not of the single entry.
        if (!identifier.empty() && !key.empty())
            m_candidates.push_back(
                {identifier,
                 At(index, m_ini[static_cast<size_t>(index)].SectionLine("JVM_REGISTRY_KEYS"))});
    });
    m_last = index;
    return true;
}

// Compares exactly, so it must be given the spelling on the medium, as Lookup returns it in
// actual, not the one in the request.
int CChecker::FileIndex(const std::string& actual) const
{
    for (size_t i = 0; i < m_ini.size(); ++i)
        if (m_ini[i].file == actual)
            return static_cast<int>(i);
    return -1;
}


CheckResult CChecker::Run()
{
    CheckResult result;
    result.exeName = m_exeName = ChooseExe();
    result.iniName = ExeBaseName(result.exeName, kMediumCodePage) + ".ini";

    // The order is that of precedence: defaults first, then the INI file, then the options, each
    // overwriting what came before.
    m_settings.SetDefaults();
    if (ReadIni(result.iniName))
        result.iniName = m_ini.front().file;
    else
        Add(Where(), Severity::Note, "no-ini",
            "there is no " + result.iniName + ": " + result.exeName +
                " runs on its built-in defaults");
    m_beforeOptions = m_settings;
    // Copied before the options are applied, so a file named by -ini cannot change them. That
    // holds even without an INI file of the setup's own, when the -ini file gets index 0 and fills
    // m_identity and m_messages.
    result.identity = m_identity;
    result.productName = m_settings.m_strName;
    result.language = m_settings.m_strLanguage;
    result.messages = m_messages;

    bool help = false;
    if (!m_request.setupArgs.empty()) {
        std::vector<std::string> args = m_request.setupArgs;
        Where commandLine;
        commandLine.origin = Diagnostic::CommandLine;
        // ReadIni, called from this callback, writes into the same m_settings that ApplyOptions is
        // filling.
        const bool ok = ApplyOptions(args, m_settings, [&](const std::string& file) {
            // A drive letter or a leading separator makes the name absolute: "D:\a.ini",
            // "\\server\a.ini" and "/a.ini" are noted and not read.
            const bool absolute = file.size() >= 2 && (file[1] == ':' || file[0] == '\\' || file[0] == '/');
            if (absolute) {
                Add(commandLine, Severity::Note, "ini-option",
                    "-ini " + Quote(file) + " lies outside the medium: not checked");
                m_beforeOptions = m_settings;
                return;
            }
            const Found found = Lookup(file);
            // Has to be asked before ReadIni runs, because afterwards the file is in m_ini in any
            // case.
            if (found.exists && FileIndex(found.actual) >= 0)
                Add(commandLine, Severity::Note, "ini-option",
                    "-ini " + Quote(file) + " names " + found.actual +
                        ", which is read already: setup.exe reads it again, shows its duplicate "
                        "warnings again and hands its [JVM_PROPERTIES] to the installer twice");
            // The file is read inside this condition: ReadIni stands last, so it is called only
            // for an existing file on the medium, and its failure gives the same warning.
            if (!found.exists || found.folder || found.outside || !ReadIni(file))
                Add(commandLine, Severity::Warning, "ini-option",
                    "-ini " + Quote(file) + " is not on the medium: setup.exe goes on with the "
                                            "values it has");
            else
                CaseRule(commandLine, found);
            m_beforeOptions = m_settings;
        });
        if (!ok) {
            help = true;
            Add(commandLine, Severity::Error, "options",
                (args.empty() ? std::string("an option lacks its argument, or help is asked for")
                              : "the word " + Quote(args.front()) + " is no option of setup.exe") +
                    ": setup.exe shows its help and does nothing else");
        }
    }

    const CSetupSettings& s = m_settings;
    const bool environmentOnly = s.m_bUpdateEnvironment || s.m_bStopMySQL;
    // Stays true only when neither the help nor one of the special modes takes the run over; the
    // Java, installer and command rules below apply to it alone.
    bool normalRun = !help && !environmentOnly && !s.m_bWebStart && !s.m_bJreJws;

    WindowsListRule();
    QuoteRules();
    if (!help) {
        PrerequisiteRules(!environmentOnly, normalRun);
        if (!environmentOnly && s.m_bWebStart)
            WebStartRules();
        JreJwsRules(!environmentOnly && !s.m_bWebStart && s.m_bJreJws);
        if (normalRun && s.m_bMsiPackage) {
            Where commandLine;
            commandLine.origin = Diagnostic::CommandLine;
            const Found found = Lookup(s.m_strMsiPackage);
            // A path with a colon or one leading out of the medium cannot be judged from here, so
            // it is not reported as missing; CaseRule stays silent for whatever was not found.
            if (!found.outside && s.m_strMsiPackage.find(':') == std::string::npos &&
                (!found.exists || found.folder))
                Add(commandLine, Severity::Error, "msi",
                    "-msi " + Quote(s.m_strMsiPackage) + " is not on the medium");
            else
                CaseRule(commandLine, found);
        }
    }
    bool classForm = false;
    if (normalRun) {
        JavaVersionRules();
        JvmRules();
        std::string jarPath;
        const bool jarForm = JarRules(jarPath);
        // The class form matters only without a usable jar. With neither form there is no command,
        // and noCommand tells why.
        if (!jarForm)
            ClassFormRules();
        classForm = !jarForm && ChooseInstallerForm(false, s.m_strMainClass) == InstallerForm::Class;
        if (jarForm || classForm)
            result.command = BuildCommand(jarForm, jarPath);
        else
            result.noCommand = "setup.exe finds no installer to start and ends with exit code 18";
    } else {
        // The first case that applies gives the reason: with both -u and -stopmysql it is the one
        // for -u.
        result.noCommand = help ? "setup.exe shows its help"
                           : s.m_bUpdateEnvironment ? "-u only broadcasts an environment change"
                           : s.m_bStopMySQL         ? "-stopmysql only stops a service"
                           : s.m_bWebStart          ? "-webstart only installs the Web Start component"
                                                    : "-jrejws only installs the delivered runtime";
    }

    MissingKeyRules(classForm);

    // Files in the order they were read, each by line; then the command
    // line and the medium as a whole.
    auto rank = [this](const Diagnostic& d) {
        if (d.origin == Diagnostic::File)
            return FileIndex(d.file);
        return d.origin == Diagnostic::CommandLine ? static_cast<int>(m_ini.size())
                                                   : static_cast<int>(m_ini.size()) + 1;
    };
    std::stable_sort(m_out.begin(), m_out.end(), [&](const Diagnostic& a, const Diagnostic& b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a.line < b.line;
    });
    result.diagnostics = m_out;
    return result;
}


}  // namespace check

using namespace check;


int CheckResult::Count(Severity severity) const
{
    int n = 0;
    for (const Diagnostic& d : diagnostics)
        n += d.severity == severity;
    return n;
}

// The checker gathers its state over one run, so each check gets a new one.
CheckResult CheckMedium(IMediumFiles& files, const CheckRequest& request)
{
    CChecker checker(files, request);
    return checker.Run();
}

const char* SeverityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    return "";
}

std::string FormatDiagnostic(const Diagnostic& d, const std::string& dir)
{
    std::string where;
    if (d.origin == Diagnostic::CommandLine) {
        where = "command line";
    } else if (d.origin == Diagnostic::Medium) {
        where = dir;
    } else {
        // Joined as the folder was given, so an editor opens what it names.
        const char separator =
            dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos ? '\\' : '/';
        if (dir == "." || dir.empty())
            where = d.file;
        else if (dir.back() == '/' || dir.back() == '\\')
            where = dir + d.file;
        else
            where = dir + separator + d.file;
        if (d.line > 0)
            where += ":" + std::to_string(d.line);
    }
    return where + ": " + SeverityName(d.severity) + ": " + d.message;
}

