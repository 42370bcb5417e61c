// The rules of a run: the settings as the setup ends up with them and the
// files of the medium they ask for, and the Java command line of a run.
#include "check/Checker.h"

#include "app/RunPaths.h"
#include "config/Paths.h"
#include "java/JavaRules.h"
#include "java/JreJwsRules.h"
#include "java/RuntimeRules.h"
#include "probe/VersionRules.h"
#include "probe/WindowsVersion.h"
#include "process/PrerequisiteRules.h"
#include "process/StartRules.h"

#include <algorithm>
#include <set>

namespace check {

namespace {

// Picks the word by number: 1 gives "1 file", while 0 and 2 give "0 files" and "2 files".
std::string Count(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "*" and "?" as the file search of the target matches them, without case.
bool WildcardMatch(const std::string& pattern, const std::string& name, bool ignoreCase)
{
    // Matches greedily and remembers the last "*". When a later character fails, that star is made
    // to take one character more and the pattern is tried again from just behind it. With "a*b"
    // and "axbb", the star first takes "x", then "xb", and the match succeeds at the end of the
    // name.
    auto same = [ignoreCase](char a, char b) { return ignoreCase ? Lower(a) == Lower(b) : a == b; };
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star starts out matching nothing: p moves past it while n stays. star and resume
            // are what the retry below goes back to.
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            // Going back to the latest star is enough, since whatever an earlier star could give
            // up can be taken by the later one as well. Each retry moves resume one character on,
            // so the loop ends.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern can match only if it consists of stars,
    // which may stand for nothing. A "?" left over here means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// A Windows version as people name it. With newerWindows, Vista is Vista
// alone and the later systems have identifiers of their own.
std::string WindowsName(int id, bool newerWindows)
{
    // These names are fixed here instead of read from the table, because the name for Vista
    // depends on the switch. Identifiers without a case go on to the table below.
    switch (id) {
    case WV_95: return "Windows 95";
    case WV_95B: return "Windows 95 OSR2";
    case WV_98: return "Windows 98";
    case WV_98SE: return "Windows 98 SE";
    case WV_NT35: return "Windows NT 3.51";
    case WV_NT40: return "Windows NT 4.0";
    case WV_2000: return "Windows 2000";
    case WV_XP: return "Windows XP";
    case WV_2003: return "Windows Server 2003";
    case WV_VISTA: return newerWindows ? "Windows Vista" : "Windows Vista and later";
    default: break;
    }
    // Guards the table access below. An identifier up to Vista that has no case above, and one
    // past the end of the table, gets an empty name.
    if (id <= WV_VISTA || id >= kWindowsVersionCount)
        return "";
    // The display name without its maker and trade mark.
    std::string name = kWindowsVersionTable[id].name;
    // \xAE is the registered sign as one byte, so the comparison fits only names kept in a
    // single-byte code page. A name that does not begin this way keeps its front.
    const std::string maker = "Microsoft\xAE ";
    if (name.compare(0, maker.size(), maker) == 0)
        name.erase(0, maker.size());
    const size_t mark = name.find("(TM)");
    if (mark != std::string::npos)
        name.erase(mark, 4);
    return name;
}

// The identifiers that have a token in the allowed list.
std::vector<int> ListedVersions(bool newerWindows)
{
    // Gives the identifiers in ascending order and leaves out those without a token.
    // WindowsListRule depends on that: an empty token would match every word and move its reading
    // position by nothing.
    std::vector<int> ids;
    // The identifier doubles as the index into the version table. Entries marked optIn are taken
    // only when the newer systems are told apart.
    for (int id = WV_UNKNOWN; id < kWindowsVersionCount; ++id)
        if (!AllowedListToken(id).empty() && (newerWindows || !kWindowsVersionTable[id].optIn))
            ids.push_back(id);
    return ids;
}

size_t CountOf(const std::string& s, char c)
{
    // std::count returns a signed difference, and the cast gives the unsigned size the callers
    // work with.
    return static_cast<size_t>(std::count(s.begin(), s.end(), c));
}

}  // namespace

// ---------------------------------------------------------------------------
// The settings

void CChecker::WindowsListRule()
{
    // The list is read in two ways that may disagree. "admitted" is what IsVersionInAllowedList
    // says of the whole list, and "standalone" holds the versions whose tokens are written out as
    // words. The warnings about one version slipping in with another come from comparing the two.
    const std::string& list = m_settings.m_strAllowedWindowsVersions;
    if (list.empty())
        return;
    const Where where = WhereOf("Setup", "AllowedWindowsVersions", false);
    const bool newer = m_settings.m_bIdentifyNewerWindows;
    const std::vector<int> listed = ListedVersions(newer);
    auto nameOf = [newer](int id) { return WindowsName(id, newer); };
    std::string tokens;
    for (int id : listed)
        tokens += (tokens.empty() ? "" : ", ") + AllowedListToken(id);
    // Both readings use this normalised form. The splitting below takes capitals and digits as
    // parts of a word and anything else as a separator, so a letter still in lower case would cut
    // a word in two.
    const std::string normal = NormaliseAllowedList(list);
    std::set<int> admitted, standalone;
    for (int id : listed)
        if (IsVersionInAllowedList(id, normal))
            admitted.insert(id);

    // The words of the list, each read as a run of known tokens.
    std::vector<std::string> chunks;
    std::string chunk;
    // The added comma is a separator that makes the loop store the last word. Without it, a list
    // ending in a letter or digit would lose that word.
    for (char c : normal + ",") {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            chunk += c;
        } else if (!chunk.empty()) {
            chunks.push_back(chunk);
            chunk.clear();
        }
    }
    // A word may hold several tokens written together. With VISTA and WIN10 as known tokens,
    // "VISTAWIN10" is read as VISTA up to position 5 and WIN10 up to position 10, the end of the
    // word, so both count as standalone.
    for (const std::string& word : chunks) {
        std::set<int> found;
        size_t at = 0;
        while (at < word.size()) {
            int best = -1;
            size_t bestSize = 0;
            for (int id : listed) {
                const std::string token = AllowedListToken(id);
                // The longest token that fits at this position wins. Otherwise the token of
                // Windows 98 could be taken from the front of the one for 98 SE, and the rest
                // would make a known word look unknown.
                if (token.size() > bestSize && word.compare(at, token.size(), token) == 0) {
                    best = id;
                    bestSize = token.size();
                }
            }
            if (best < 0)
                break;
            found.insert(best);
            at += bestSize;
        }
        // Only a word used up to its last character adds to standalone. When the reading stopped
        // early, even the tokens already found in the word are dropped, and the word is reported
        // below.
        if (at == word.size()) {
            standalone.insert(found.begin(), found.end());
            continue;
        }
        if (word == "ME") {
            Add(where, Severity::Note, "windows-versions",
                "the token \"ME\" of AllowedWindowsVersions does nothing: Windows ME is always "
                "admitted");
            continue;
        }
        // Here a token is looked for anywhere in the word, not just where the reading stopped, so
        // the message can name every version the odd word lets in.
        std::string inside;
        for (int id : listed)
            if (word.find(AllowedListToken(id)) != std::string::npos)
                inside += std::string(inside.empty() ? "" : ", ") + nameOf(id);
        Add(where, Severity::Warning, "windows-versions",
            "the token " + Quote(word) +
                " of AllowedWindowsVersions is no Windows version setup.exe knows (" + tokens + ")" +
                (inside.empty() ? std::string(": it admits nothing")
                                : ": it admits " + inside + " by the token inside it"));
    }

    // In each pair the token of the first version is part of the token of the second. Listing the
    // longer one therefore brings in the shorter, but not the other way round, and each direction
    // has its own warning.
    const std::pair<int, int> pairs[] = {{WV_98, WV_98SE}, {WV_95, WV_95B}};
    for (const auto& p : pairs) {
        const std::string small = AllowedListToken(p.first), big = AllowedListToken(p.second);
        // Looks at admitted for the second version, not at standalone: if its token sits inside
        // some other word it is let in, and there is nothing to warn about.
        if (standalone.count(p.first) && !admitted.count(p.second))
            Add(where, Severity::Warning, "windows-versions",
                "AllowedWindowsVersions admits " + nameOf(p.first) +
                    " but not " + nameOf(p.second) + ": list " + Quote(big) + " as well");
        if (!standalone.count(p.first) && standalone.count(p.second))
            Add(where, Severity::Warning, "windows-versions",
                "AllowedWindowsVersions also admits " + nameOf(p.first) +
                    ": " + Quote(small) + " occurs inside " + Quote(big));
    }
    if (admitted.count(WV_NT35))
        Add(where, Severity::Note, "windows-versions",
            "AllowedWindowsVersions admits Windows NT 3.51, which setup.exe refuses anyway "
            "(\"Unsupported Operating System\")");
    // The three cases exclude each other and the gravest comes first. An empty set would also meet
    // one of the Vista conditions below and would then be told as the lesser problem.
    if (admitted.empty())
        Add(where, Severity::Error, "windows-versions",
            "AllowedWindowsVersions admits no Windows version but ME and unrecognised ones: "
            "every other system sees \"Wrong Windows Version\"");
    else if (!newer && !admitted.count(WV_VISTA))
        Add(where, Severity::Warning, "windows-versions",
            "AllowedWindowsVersions lacks \"VISTA\": Windows Vista and every later Windows (7, "
            "8, 10, 11) report themselves as VISTA and are refused");
    else if (newer && admitted.lower_bound(WV_VISTA) == admitted.end())
        Add(where, Severity::Warning, "windows-versions",
            "AllowedWindowsVersions admits no Windows from Vista on: with IdentifyNewerWindows "
            "each of them needs its own token (VISTA, WIN7, WIN80, WIN81, WIN10, WIN11, "
            "SERVER...)");
}

void CChecker::JavaVersionRules()
{
    // The required version, vendor and type matter to the search for an installed Java, so nothing
    // is checked when the delivered one is used. The older registry search and the search for
    // modern runtimes have different rules, and m_bFindModernRuntimes decides which of them apply.
    const CSetupSettings& s = m_settings;
    if (!s.m_bUseInstalledJVM)
        return;
    const struct {
        const char* key;
        int value;
    } parts[] = {{"RequiredMajorVersion", s.m_nRequiredMajorVersion},
                 {"RequiredMinorVersion", s.m_nRequiredMinorVersion},
                 {"RequiredBuildVersion", s.m_nRequiredBuildVersion}};
    // One number for all three parts, needed twice below: in the text about parts of more than one
    // digit and in the identifier looked for among the registry entries.
    const int required = RequiredVersionNumber(s.m_nRequiredMajorVersion, s.m_nRequiredMinorVersion,
                                               s.m_nRequiredBuildVersion);
    // The switch has a version scale and vendor names of its own, and the
    // walk that needs one digit and the old vendor trees is not made.
    const bool modern = s.m_bFindModernRuntimes;
    if (modern) {
        // A result of 0 means that no vendor family is selected, so no runtime could pass the
        // vendor test.
        if (FamiliesOfVendor(s.m_strRequiredVendor) == 0)
            Add(WhereOf("JVM", "RequiredVendor", false), Severity::Warning, "vendor",
                "RequiredVendor " + Quote(s.m_strRequiredVendor) +
                    " names no vendor the search for today's runtimes knows (ANY, TEMURIN, "
                    "MICROSOFT, SEMERU, ZULU, LIBERICA, SAPMACHINE, ORACLE, SUN, IBM and their "
                    "other names): it finds no installed runtime");
        const std::string& arch = s.m_strRequiredArchitecture;
        // The requirement is built just to have the architecture text read by the same code the
        // search uses. The version and vendor given here are fillers and do not affect the answer
        // taken from it. An empty text asks for nothing and is skipped.
        if (!arch.empty() && MakeRuntimeRequirement(0, 0, 0, true, kAnyVendor, "", arch).arch ==
                                 JavaArch::Unknown)
            Add(WhereOf("JVM", "RequiredArchitecture", false), Severity::Warning, "architecture",
                "RequiredArchitecture " + Quote(arch) +
                    " is no architecture setup.exe knows (x64, x86, arm64): runtimes of every "
                    "architecture are taken");
    }
    // The old scale has room for one digit in each part. Required as 11, 0 and 2, the formula
    // gives 1100 + 0 + 2 = 1102, while an installed 11.0.2 is read as 110, so the two numbers are
    // not comparable.
    for (const auto& part : parts)
        if (!modern && part.value > 9)
            Add(WhereOf("JVM", part.key, false), Severity::Warning, "java-version",
                Quote(std::string(part.key) + "=" + std::to_string(part.value)) +
                    " is more than one digit: the setup forms 100 x major + 10 x minor + build (" +
                    std::to_string(required) +
                    " here) and reads installed versions as three digits (11.0.2 as 110)");

    // An empty key means that vendor and type together name no registry tree. Either value may be
    // the cause, so the message quotes both.
    if (!modern && VendorKeyFor(s.m_strRequiredVendor, s.m_strRequiredType).empty())
        Add(WhereOf("JVM", "RequiredVendor", false), Severity::Warning, "vendor",
            "no registry tree is walked for RequiredVendor " + Quote(s.m_strRequiredVendor) +
                " and RequiredType " + Quote(s.m_strRequiredType) +
                " (known: SUN, BORLAND, INPRISE or IBM with JRE or JDK): only [JVM_REGISTRY_KEYS] "
                "entries can be found");

    // The rest compares registry entries with the required identifier. It also takes the place of
    // its message from the last entry, which must therefore exist.
    if (m_candidates.empty())
        return;
    const std::string preferred =
        CandidateIdentifier(s.m_strRequiredVendor, s.m_strRequiredType, required);
    bool named = false, sun = false;
    for (const Candidate& c : m_candidates) {
        // The identifier is compared without regard to case, but the SUN prefix needs capitals. An
        // identifier shorter than three characters simply does not match the prefix.
        named = named || EqualNoCase(c.identifier, preferred);
        sun = sun || c.identifier.compare(0, 3, "SUN") == 0;
    }
    if (!named)
        Add(m_candidates.back().where, Severity::Warning, "registry-key",
            "no [JVM_REGISTRY_KEYS] entry is named " + preferred +
                ", the identifier of the required version: " +
                (sun ? "setup.exe takes the SUN entry with the highest version instead, whatever "
                       "the required version"
                     : "setup.exe uses none of them"));
}

void CChecker::PrerequisiteRules(bool early, bool normal)
{
    // early and normal tell which groups of steps the run reaches. DirectX and Winsock are checked
    // with early and the C runtime with normal, while the Windows Installer files are checked
    // whenever InstallMSI is on.
    const CSetupSettings& s = m_settings;
    struct Need {
        bool on;
        const char* key;
        std::string file;
        const char* when;
    };
    // InstallMSI has two rows because the file to run depends on the Windows version. The target
    // is not known here, so the medium is asked for both, and each one missing gives its own
    // warning.
    const Need needs[] = {
        {s.m_bInstallMSI, "InstallMSI", WindowsInstallerRedistributable(WV_XP),
         "on every Windows but NT 4.0 and 2000"},
        {s.m_bInstallMSI, "InstallMSI", WindowsInstallerRedistributable(WV_NT40),
         "on Windows NT 4.0 and 2000"},
        {s.m_bCheckDirectX && early, "CheckDirectX", kDirectXInstaller,
         "on Windows 95 and 98 without DirectX 4.06"},
        {s.m_bCheckMSVCRTVersion && normal, "CheckMSVCRTVersion",
         kCRuntimeInstallerFallback, "where the C runtime is older than 6.0.8797"},
    };
    for (const Need& need : needs) {
        if (!need.on)
            continue;
        const Found found = Lookup(need.file);
        const Where where = WhereOf("Setup", need.key, false);
        // A folder that happens to have the installer's name cannot be started, so it counts as
        // missing.
        if (found.exists && !found.folder)
            CaseRule(where, found);
        else
            Add(where, Severity::Warning, "installer",
                std::string(need.key) + " is on but " + need.file +
                    " is not on the medium: " + need.when +
                    " the step is skipped without a word");
    }
    // Kept out of the table because a missing file has another effect here: the user sees a
    // warning of the setup instead of a silently skipped step. That makes it a note and not a
    // warning.
    if (s.m_bCheckWinsockVersion && early) {
        const Found found = Lookup(kWinsockInstaller);
        const Where where = WhereOf("Setup", "CheckWinsockVersion", false);
        if (found.exists && !found.folder)
            CaseRule(where, found);
        else
            Add(where, Severity::Note, "installer",
                std::string("CheckWinsockVersion is on and ") + kWinsockInstaller +
                    " is not on the medium: on Windows 95 without Winsock 2 setup.exe shows its "
                    "Winsock 2 warning instead");
    }
    if (s.m_bAcrobatInstallationRequired)
        Add(WhereOf("Acrobat", "InstallationRequired", false), Severity::Warning, "installer",
            "InstallationRequired of [Acrobat] is read and kept, but no step of setup.exe "
            "installs anything for it");
}

void CChecker::JreJwsRules(bool given)
{
    // given says whether the run really uses the option. Then a problem is an error, since this
    // run fails on it; otherwise it is a warning about a setting that would fail if the option
    // were used. With neither the option nor a value there is nothing to tell.
    const CSetupSettings& s = m_settings;
    const std::string& exe = s.m_strJreSetupExe;
    const Where where = WhereOf("SilentJRESetup", "jreSetupExe", false);
    if (!given && exe.empty())
        return;
    const Severity severity = given ? Severity::Error : Severity::Warning;
    if (exe.empty()) {
        Add(where, severity, "jrejws",
            "-jrejws is given but jreSetupExe of [SilentJRESetup] is empty: there is no runtime "
            "installer to start");
        return;
    }
    if (exe.find('<') != std::string::npos)
        return;  // told as a reference to the environment
    const bool package = IsInstallerPackage(exe);
    // Absolute means a drive letter, as in "C:\jre.exe", or a network path with two leading
    // backslashes. The length is tested first because the second character is read.
    const bool absolute = exe.size() >= 2 && (exe[1] == ':' || (exe[0] == '\\' && exe[1] == '\\'));
    // A program is appended to the setup's folder even when its path is absolute, so "C:\jre.exe"
    // becomes that folder followed by "C:\jre.exe". A package does not go this way and is left out
    // of the complaint.
    if (absolute && !package) {
        Add(where, severity, "jrejws",
            "jreSetupExe " + Quote(exe) +
                " is put after the setup's folder, so the program started is " +
                Quote(kBase + exe) + ": name a file of the medium");
        return;
    }
    // What remains here is a package with an absolute path. It is not looked up on the medium, and
    // nothing is reported about it.
    if (absolute)
        return;
    const Found found = Lookup(exe);
    if (found.exists && !found.folder)
        CaseRule(where, found);
    else
        Add(where, severity, "jrejws",
            "jreSetupExe " + Quote(exe) + " is not on the medium: setup.exe -jrejws " +
                (package ? "hands msiexec.exe a package that is not there"
                         : "cannot start the runtime installer"));
}

void CChecker::WebStartRules()
{
    // The order matters: the first installer is the main one and its absence an error, the second
    // serves a special case and gives a warning. The tests below tell them apart by comparing the
    // pointer with names[0], not by the text.
    const char* names[] = {kWebStartInstaller, kWebStartInstallerNoAdmin};
    for (const char* name : names) {
        const Found found = Lookup(name);
        Where where;
        where.origin = Diagnostic::CommandLine;
        if (found.exists && !found.folder)
            CaseRule(where, found);
        else
            Add(where, name == names[0] ? Severity::Error : Severity::Warning, "webstart",
                std::string("-webstart: ") + name + " is not on the medium: " +
                    (name == names[0] ? "the Web Start component cannot be installed"
                                      : "on Windows NT and later without a logged-on "
                                        "administrator nothing is installed"));
    }
}

void CChecker::JvmRules()
{
    // Checks the delivered runtime and, when a launcher is found, leaves its full path in
    // m_launcher. BuildCommand uses that path, so this has to run first; on every early return
    // m_launcher stays as it was.
    const CSetupSettings& s = m_settings;
    // The value counts as coming from the option when it differs from the one held before the
    // options were applied. An option that repeats the value of the settings file is therefore
    // reported at the settings file.
    const bool fromOption = s.m_strJVMPath != m_beforeOptions.m_strJVMPath;
    const Where where = WhereOf("JVM", "Path", fromOption);
    const std::string label = fromOption ? "-jvm" : "[JVM] Path";
    const bool installed = s.m_bUseInstalledJVM;
    // With an installed Java allowed, the delivered one is a fallback and its absence hurts some
    // machines only. Without that, every run depends on it.
    const Severity severity = installed ? Severity::Warning : Severity::Error;
    const std::string consequence =
        installed ? "a machine without an installed Java of the required version sees \"Java(TM) "
                    "Virtual Machine not found\""
                  : "every run ends with \"Java(TM) Virtual Machine not found\"";
    if (s.m_strJVMPath.empty()) {
        Add(where, severity, "java-home", label + " is empty: " + consequence);
        return;
    }
    if (s.m_strJVMPath.find('<') != std::string::npos)
        return;
    std::string rel;
    // InMedium looks at the resolved path and gives the part below the medium's folder in rel. The
    // lookup that follows can still report a place outside, so both answers lead to the same note.
    if (!InMedium(ResolvePath(kBase, s.m_strJVMPath, kMediumCodePage), rel)) {
        Add(where, Severity::Note, "java-home",
            label + " " + Quote(s.m_strJVMPath) +
                " lies outside the medium: whether it holds a Java depends on the target machine");
        return;
    }
    const Found home = Lookup(rel);
    if (home.outside) {
        Add(where, Severity::Note, "java-home",
            label + " " + Quote(s.m_strJVMPath) +
                " lies outside the medium: whether it holds a Java depends on the target machine");
        return;
    }
    // A plain file where the runtime folder should be counts as missing too. If the
    // self-extracting runtime is there, the folder may appear during the run, so this becomes a
    // note and no launcher can be checked.
    if (!home.exists || !home.folder) {
        const Found extractor = Lookup(kSelfExtractingRuntime);
        if (extractor.exists && !extractor.folder) {
            CaseRule(where, extractor);
            Add(where, Severity::Note, "java-home",
                label + " " + Quote(s.m_strJVMPath) + " is not on the medium: " +
                    kSelfExtractingRuntime + " runs first and must unpack the runtime there");
        } else {
            Add(where, severity, "java-home",
                label + " " + Quote(s.m_strJVMPath) + " is not on the medium and there is no " +
                    kSelfExtractingRuntime + ": " + consequence);
        }
        return;
    }
    CaseRule(where, home);
    // Both names are looked up below the folder's actual spelling, so a difference in case in the
    // folder part, handed to CaseRule just before, does not come up a second time with the
    // launcher.
    const Found javaw = Lookup(home.actual + "\\bin\\javaw.exe");
    const Found java = Lookup(home.actual + "\\bin\\java.exe");
    const bool hasJavaw = javaw.exists && !javaw.folder, hasJava = java.exists && !java.folder;
    const bool console = s.m_bDebug || s.m_bDebugLog;
    // java.exe is needed in the debug modes and also as the substitute for a missing javaw.exe.
    // Its absence is fatal in just these two cases; with javaw.exe present and no debug mode it
    // does not matter.
    if (!hasJava && (console || !hasJavaw)) {
        Add(where, severity, "java-home",
            label + " " + Quote(s.m_strJVMPath) + " holds " +
                (hasJavaw ? "bin\\javaw.exe but no bin\\java.exe, which the debug modes start: "
                          : "neither bin\\javaw.exe nor bin\\java.exe: ") +
                consequence);
        return;
    }
    if (!console && !hasJavaw)
        Add(where, Severity::Warning, "java-home",
            label + " " + Quote(s.m_strJVMPath) +
                " holds bin\\java.exe but no bin\\javaw.exe: the installer runs with a console "
                "window");
    // The checks above guarantee that the chosen file exists: java.exe is taken in the cases where
    // its absence has already led to a return, and javaw.exe only where it was found.
    const Found& used = console || !hasJavaw ? java : javaw;
    CaseRule(where, used);
    m_launcher = kBase + used.actual;
}

bool CChecker::JarRules(std::string& jarPath)
{
    // Returns true when the installer is started from a jar, with the path for the launcher in
    // jarPath. False means that no jar was found and the class form is to be tried; jarPath is
    // then left untouched. True does not mean free of errors: some paths are reported and still
    // used, as the setup would use them.
    const CSetupSettings& s = m_settings;
    const bool fromOption = s.m_strInstallerJar != m_beforeOptions.m_strInstallerJar;
    const Where where = WhereOf("Java", "InstallerJar", fromOption);
    const std::string label = fromOption ? "-jar" : "InstallerJar";
    const std::string& jar = s.m_strInstallerJar;
    if (jar.empty())
        return false;
    if (jar.find('<') != std::string::npos) {
        jarPath = ResolvePath(kBase, jar, kMediumCodePage);
        return true;  // told as a reference to the environment
    }
    const std::string resolved = ResolvePath(kBase, jar, kMediumCodePage);
    // A "*" makes the setup search for the jar, so the name has to be resolved to a real file
    // here. A name with just a "?" takes the separate way further down.
    if (resolved.find('*') != std::string::npos) {
        std::string directory, pattern;
        SplitWildcardPath(resolved, directory, pattern, kMediumCodePage);
        if (directory.find_first_of("*?") != std::string::npos) {
            Add(where, Severity::Error, "installer-jar",
                label + " " + Quote(jar) +
                    " has a wildcard in a folder name: the setup's search finds nothing there");
            return false;
        }
        std::string rel;
        const Found folder = InMedium(directory, rel) ? Lookup(rel) : Found();
        // For a directory outside the medium, folder is a default value that says nothing about
        // the place, so InMedium is asked once more. The path is then kept with its wildcard, as
        // its match cannot be known here.
        if (!InMedium(directory, rel) || folder.outside) {
            Add(where, Severity::Note, "installer-jar",
                label + " " + Quote(jar) +
                    " lies outside the medium: whether it matches a jar depends on the target "
                    "machine");
            jarPath = resolved;
            return true;
        }
        // Matches are collected without regard to case, as Windows finds them. caseOnly is set
        // when one of them would fail an exact comparison: "setup*.jar" finds "Setup1.jar", but
        // not on a system that tells the letters apart.
        std::vector<std::string> matches;
        bool caseOnly = false;
        if (folder.exists && folder.folder) {
            CaseRule(where, folder);
            for (const MediumEntry& e : *Listing(folder.actual)) {
                if (!e.folder && WildcardMatch(pattern, e.name, true)) {
                    matches.push_back(e.name);
                    caseOnly = caseOnly || !WildcardMatch(pattern, e.name, false);
                }
            }
        }
        if (matches.empty())
            return false;
        // With several matches the order of the file system decides, so they are all named, and
        // the question of case is not raised until one file is left.
        if (matches.size() > 1) {
            std::string names;
            for (const std::string& m : matches)
                names += (names.empty() ? "" : ", ") + m;
            Add(where, Severity::Warning, "installer-jar",
                label + " " + Quote(jar) + " matches " + Count(matches.size(), "file", "files") +
                    " (" + names +
                    "): setup.exe takes whichever the file system lists first; keep one");
        } else if (caseOnly) {
            Add(where, Severity::Warning, "letter-case",
                "the medium has " + Quote(matches[0]) + " where setup.exe asks for " +
                    Quote(pattern) +
                    ": Windows finds it, a case-sensitive copy of the medium does not");
        }
        // An empty folder name is the medium's top folder, where kBase already ends as needed and
        // a further backslash would be one too many. With several matches the first of the listing
        // stands for the setup's choice.
        jarPath = (folder.actual.empty() ? kBase : kBase + folder.actual + "\\") + matches[0];
        return true;
    }
    std::string rel;
    if (!InMedium(resolved, rel) || Lookup(rel).outside) {
        Add(where, Severity::Note, "installer-jar",
            label + " " + Quote(jar) +
                " lies outside the medium: whether it is there depends on the target machine");
        jarPath = resolved;
        return true;
    }
    if (jar.find('?') != std::string::npos) {
        // The existence test searches with the wildcard; the launcher gets
        // the name as written.
        std::string directory, pattern;
        // "setup?.jar" passes this test if, for example, "setup1.jar" is there, but jarPath still
        // gets "setup?.jar". Without a match the result is the same as for a missing file.
        SplitWildcardPath(rel, directory, pattern, kMediumCodePage);
        const Found folder = Lookup(directory);
        bool matched = false;
        if (folder.exists && folder.folder)
            for (const MediumEntry& e : *Listing(folder.actual))
                matched = matched || WildcardMatch(pattern, e.name, true);
        if (!matched)
            return false;
        Add(where, Severity::Error, "installer-jar",
            label + " " + Quote(jar) +
                " holds a \"?\" but no \"*\": the setup hands the name with the \"?\" to the "
                "launcher, which cannot open it");
        jarPath = resolved;
        return true;
    }
    const Found found = Lookup(rel);
    if (!found.exists)
        return false;
    // The setup's test is content with a folder, so the jar form is still chosen and true is
    // returned, along with the error.
    if (found.folder) {
        Add(where, Severity::Error, "installer-jar",
            label + " " + Quote(jar) +
                " is a folder: the setup starts the launcher with -jar and the folder");
        jarPath = resolved;
        return true;
    }
    // From here on the path has the spelling found on the medium, not the one in the settings.
    CaseRule(where, found);
    jarPath = kBase + found.actual;
    return true;
}

void CChecker::ClassFormRules()
{
    // Meant for the case in which JarRules found no jar, which is why false is passed as the
    // answer to whether there is one. Its messages say that the jar matches no file, and would be
    // wrong otherwise.
    const CSetupSettings& s = m_settings;
    const bool jarFromOption = s.m_strInstallerJar != m_beforeOptions.m_strInstallerJar;
    const bool mainFromOption = s.m_strMainClass != m_beforeOptions.m_strMainClass;
    const bool cpFromOption = s.m_strClassPath != m_beforeOptions.m_strClassPath;
    const std::string& jar = s.m_strInstallerJar;
    if (ChooseInstallerForm(false, s.m_strMainClass) == InstallerForm::None) {
        // The complaint goes to the setting most likely to need the change: MainClass when no jar
        // is named at all, otherwise the jar that was named but not found.
        Add(WhereOf("Java", jar.empty() ? "MainClass" : "InstallerJar",
                    jar.empty() ? mainFromOption : jarFromOption),
            Severity::Error, "installer-jar",
            (jar.empty() ? std::string("InstallerJar is empty")
                         : (jarFromOption ? "-jar " : "InstallerJar ") + Quote(jar) +
                               " matches no file on the medium") +
                " and MainClass is empty: setup.exe starts no installer, says \"No installer "
                "found\" and ends with exit code 18");
        return;
    }
    if (!jar.empty())
        Add(WhereOf("Java", "InstallerJar", jarFromOption), Severity::Warning, "installer-jar",
            (jarFromOption ? "-jar " : "InstallerJar ") + Quote(jar) +
                " matches no file on the medium: setup.exe starts the class " +
                Quote(s.m_strMainClass) + " instead");
    const Where where = WhereOf("Java", "ClassPath", cpFromOption);
    if (s.m_strClassPath.empty()) {
        Add(where, Severity::Error, "class-path",
            "ClassPath is empty: in the class form the launcher takes the next word of the "
            "command line as the class path");
        return;
    }
    // Walks the entries between semicolons. For "a.jar;b.jar" the first cut is 5 and the entry is
    // characters 0 to 4; start becomes 6, and the next search finds no semicolon, so the rest is
    // the last entry.
    size_t start = 0;
    for (;;) {
        const size_t cut = s.m_strClassPath.find(';', start);
        const std::string entry = s.m_strClassPath.substr(start, cut == std::string::npos ? cut : cut - start);
        start = cut + 1;
        std::string rel;
        // Empty entries are passed over, as are those with a "*" or a "<", which name no single
        // file that could be looked up. Entries outside the medium are not judged.
        if (!entry.empty() && entry.find_first_of("*<") == std::string::npos &&
            InMedium(ResolvePath(kBase, entry, kMediumCodePage), rel)) {
            const Found found = Lookup(rel);
            // Unlike a launcher or a jar, an entry may be a folder, since a class path can name
            // folders of classes. Just being absent is reported.
            if (!found.outside && !found.exists)
                Add(where, Severity::Warning, "class-path",
                    "the class path entry " + Quote(entry) + " is not on the medium");
            else
                CaseRule(where, found);
        }
        if (cut == std::string::npos)
            break;
    }
}

void CChecker::QuoteRules()
{
    const CSetupSettings& s = m_settings;
    const struct {
        const char* key;
        const std::string* value;
    } texts[] = {{"JVMOptions", &s.m_strJVMOptions},
                 {"ProgramParameters", &s.m_strProgramParameters}};
    // Quotes have to come in pairs: -Dx="a b" has two and passes, while -Dx="a b has one and
    // leaves the launcher inside a quoted argument. The count is over the raw text, so a quote
    // after a backslash counts as well.
    for (const auto& t : texts)
        if (CountOf(*t.value, '"') % 2)
            Add(WhereOf("JVM", t.key, false), Severity::Error, "quotes",
                std::string(t.key) +
                    " has an odd number of double quotes: the launcher reads the rest of the "
                    "command line as one argument");
}

std::string CChecker::BuildCommand(bool jarForm, const std::string& jarPath)
{
    // Puts together the command line the setup would start, using the same building functions,
    // with placeholders for what only the target machine knows. m_launcher must already be set by
    // JvmRules, or the path is formed from the settings instead.
    const CSetupSettings& s = m_settings;
    // Numbers the machine gives; each is shown as its placeholder.
    const struct {
        // The facts take numbers, not text, so each unknown gets a distinct ten-digit value that
        // is found again in the finished text and replaced by its name. All of them fit a 32-bit
        // int, as the casts below need. Two equal values could not be told apart.
        long long value;
        const char* name;
    } numbers[] = {{1000000001, "<MHz>"},         {1000000002, "<memory MB>"},
                   {1000000003, "<free MB>"},     {1000000004, "<size MB>"},
                   {1000000005, "<screen width>"}, {1000000006, "<screen height>"},
                   {1000000007, "<bits per pixel>"}};
    SystemFacts facts;
    facts.jvmOptions = s.m_strJVMOptions;
    facts.jvmLocation = ResolvePath(kBase, s.m_strJVMPath, kMediumCodePage);
    facts.processorVendor = "<processor vendor>";
    facts.speedMHz = static_cast<int>(numbers[0].value);
    facts.memoryMB = static_cast<int>(numbers[1].value);
    facts.osName = "<Windows name>";
    facts.quiet = s.m_bQuiet;
    facts.debugJex = s.m_bDebugJex;
    facts.debugLog = s.m_bDebugLog;
    facts.jvmProperties = s.m_arrJVMProperties;
    facts.installedJvm = s.m_bUseInstalledJVM;
    if (s.m_bFindModernRuntimes) {
        // An installed runtime is the machine's; the delivered one tells its
        // release file, as the setup reads it.
        facts.describeRuntime = true;
        facts.runtimeVersion = "<runtime version>";
        facts.runtimeVendor = "<runtime vendor>";
        facts.runtimeArch = "<runtime architecture>";
        // The runtime's folder is the part of the launcher path between kBase and "\bin\". For
        // kBase followed by "jre\bin\javaw.exe" that is "jre", and the file looked up is
        // "jre\release". The test against the length of kBase keeps the subtraction from wrapping
        // around.
        const size_t bin = m_launcher.rfind("\\bin\\");
        const Found file = !s.m_bUseInstalledJVM && bin != std::string::npos && bin >= kBase.size()
                               ? Lookup(m_launcher.substr(kBase.size(), bin - kBase.size()) +
                                        "\\release")
                               : Found();
        std::string release;
        if (file.exists && !file.folder && m_files.Read(file.actual, release)) {
            RuntimeCandidate delivered;
            ApplyRelease(delivered, ParseReleaseFile(release));
            const RuntimeFacts told = FactsOf(delivered);
            // A release file need not name everything. An empty version or architecture leaves the
            // placeholder standing.
            if (!told.version.empty())
                facts.runtimeVersion = told.version;
            facts.runtimeVendor = told.vendor;
            if (!told.arch.empty())
                facts.runtimeArch = told.arch;
        }
    }
    // Find gives a pointer, so a variable that is set but empty differs from one that is not set:
    // the first still sets mergeConfigSet.
    if (const std::string* merge = m_host.Find("MERGECONFIG")) {
        facts.mergeConfigSet = true;
        facts.mergeConfig = *merge;
    }
    // One example drive stands for the drives of the machine, so the command line shows the form
    // of their properties but not their number.
    DriveFacts drive;
    drive.root = "C:\\";
    drive.kindWord = "<drive type>";
    drive.label = "<volume label>";
    drive.ready = true;
    // Given in bytes, so that a figure written in megabytes comes out as 1000000003 again and is
    // found below. The product is about 1.05 x 10^15, far beyond 32 bits, which is why the table
    // holds long long.
    drive.freeBytes = numbers[2].value * 1048576;
    drive.totalBytes = numbers[3].value * 1048576;
    facts.drives.push_back(drive);
    facts.name = s.m_strName;
    facts.description = s.m_strDescription;
    facts.version = s.m_strVersion;
    facts.screenWidth = static_cast<int>(numbers[4].value);
    facts.screenHeight = static_cast<int>(numbers[5].value);
    facts.colorDepth = static_cast<int>(numbers[6].value);
    facts.exeFile = kBase + ExeBaseName(m_exeName, kMediumCodePage) + ".exe";
    facts.destination = s.m_strDestination;
    facts.administrator = false;

    // The placeholders go in after the properties are built and their spaces replaced, so the
    // names with blanks in them, such as "<free MB>", do not pass through that step.
    std::string properties = ReplaceNoBreakSpaces(BuildSystemProperties(facts), kMediumCodePage);
    for (const auto& n : numbers) {
        // Both the number and its name are written the way a property value is quoted, so whatever
        // quoting belongs to the value is exchanged along with it. The search goes on behind the
        // inserted text and does not look at it again.
        const std::string from = QuotedPropertyValue(std::to_string(n.value), kMediumCodePage);
        const std::string to = QuotedPropertyValue(n.name, kMediumCodePage);
        for (size_t at = properties.find(from); at != std::string::npos;
             at = properties.find(from, at + to.size()))
            properties.replace(at, from.size(), to);
    }
    const std::string admin = PropertyItem("com.orbelta.system.administratorprivilegs", "false", kMediumCodePage);
    // The administrator fact is a yes or no and cannot carry a marker number, so the whole item is
    // exchanged. It is searched from the end: if the same item also occurs earlier, for example
    // among the settings' own properties, that one keeps its value.
    const size_t at = properties.rfind(admin);
    if (at != std::string::npos)
        properties.replace(at, admin.size(),
                           PropertyItem("com.orbelta.system.administratorprivilegs",
                                        "<true or false>", kMediumCodePage));

    const std::string parameters = ProgramParametersForm(s.m_strProgramParameters);
    // Three sources in this order: an installed Java is unknown here and shown as a placeholder, a
    // launcher found on the medium is shown as found, and otherwise the path is formed from the
    // setting. The first and last choose java.exe for the debug modes; m_launcher already has that
    // choice in it.
    const std::string launcher =
        s.m_bUseInstalledJVM
            ? std::string("<installed Java>\\bin\\") + (s.m_bDebug || s.m_bDebugLog ? "java.exe" : "javaw.exe")
            : !m_launcher.empty() ? m_launcher
                                  : ResolvePath(kBase, s.m_strJVMPath, kMediumCodePage) +
                                        (s.m_bDebug || s.m_bDebugLog ? "\\bin\\java.exe"
                                                                     : "\\bin\\javaw.exe");
    return ProcessCommandLine(
        launcher, jarForm ? JarFormParameters(properties, jarPath, parameters, kMediumCodePage)
                          : ClassFormParameters(s.m_strClassPath, properties, s.m_strMainClass,
                                                parameters, kMediumCodePage));
}

bool CChecker::DefaultMatchesAFile(const std::string& pattern)
{
    // Looks at the top folder of the medium and not below it. Without a listing the answer is
    // false, and a folder that fits the pattern does not count.
    const std::vector<MediumEntry>* entries = Listing("");
    if (entries)
        for (const MediumEntry& e : *entries)
            if (!e.folder && WildcardMatch(pattern, e.name, true))
                return true;
    return false;
}

void CChecker::MissingKeyRules(bool classForm)
{
    // Each key left out is reported once, as a note where its default changes nothing in this run
    // and as a warning where it does. classForm tells whether the installer is started by its
    // class, which decides if ClassPath matters.
    const CSetupSettings& s = m_settings;
    const bool installed = s.m_bUseInstalledJVM, modern = s.m_bFindModernRuntimes;
    for (const MissingKey& m : m_missing) {
        const std::string key = m.key->key;
        const bool version = key == "RequiredMajorVersion" || key == "RequiredMinorVersion" ||
                             key == "RequiredBuildVersion";
        // Why the reading changes nothing here; null where it does.
        const char* reason = nullptr;
        // The first reason that fits wins, so the order counts. The test for UseInstalledJVM comes
        // before those for the modern search: without an installed Java, a missing RequiredType
        // still gets its note and does not reach the silent case below.
        if (key == "CheckWinsockVersion")
            reason = "that matters only on Windows 95";
        else if (key == "InstallerJar" && !DefaultMatchesAFile(m.key->defaultText))
            reason = "no file of the medium's folder matches the default either";
        else if (key == "ClassPath" && !classForm)
            reason = "that matters only when the installer is started by its MainClass";
        else if (!installed && (version || key == "RequiredVendor" || key == "RequiredType"))
            reason = "that matters only with UseInstalledJVM=1";
        else if (modern && version && key != "RequiredMajorVersion")
            reason = "with FindModernRuntimes=1 a version part left out counts as 0";
        // Left out, the search takes a runtime of either type: what a medium
        // that names no type means, so nothing is told.
        else if (modern && key == "RequiredType")
            continue;
        // RequiredMajorVersion with the modern search has no reason in the chain when an installed
        // Java is used, so leaving it out is told as a warning, while the minor and build parts
        // give notes.
        if (reason)
            Add(m.where, Severity::Note, "missing-key", m.message + "; " + reason);
        else
            Add(m.where, Severity::Warning, "missing-key", m.message);
    }
}

}  // namespace check
