#include "check/MediumCheck.h"

#include "app/RunPaths.h"
#include "config/IniModel.h"
#include "config/IniSchema.h"
#include "config/Options.h"
#include "config/Paths.h"
#include "java/JavaRules.h"
#include "java/JreJwsRules.h"
#include "probe/VersionRules.h"
#include "probe/WindowsVersion.h"
#include "process/PrerequisiteRules.h"
#include "process/StartRules.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

const char kMediumPlaceholder[] = "X:\\<medium>";

namespace {

const std::string kBase = std::string(kMediumPlaceholder) + "\\";

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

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

std::string Count(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SectionName(const std::string& section)
{
    return "[" + section + "]";
}

// An integer written as setup.exe reads it: sign, digits, nothing else, in range.
bool IsPlainInteger(const std::string& v)
{
    size_t i = v.empty() || (v[0] != '+' && v[0] != '-') ? 0 : 1;
    if (i >= v.size())
        return false;
    long long n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
        n = std::min(n * 10 + (v[i] - '0'), static_cast<long long>(INT_MAX) + 2);
    }
    return v[0] == '-' ? n <= static_cast<long long>(INT_MAX) + 1 : n <= INT_MAX;
}

bool IsWordForOn(const std::string& v)
{
    static const char* const words[] = {"true", "yes", "on", "y", "t", "enabled", "enable"};
    for (const char* w : words)
        if (EqualNoCase(v, w))
            return true;
    return false;
}

bool IsWordForOff(const std::string& v)
{
    static const char* const words[] = {"false", "no", "off", "n", "f", "disabled", "disable"};
    for (const char* w : words)
        if (EqualNoCase(v, w))
            return true;
    return false;
}

// "*" and "?" as the file search of the target matches them, without case.
bool WildcardMatch(const std::string& pattern, const std::string& name, bool ignoreCase)
{
    auto same = [ignoreCase](char a, char b) { return ignoreCase ? Lower(a) == Lower(b) : a == b; };
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// One edit apart without regard to case: a letter missing, added, changed,
// or two neighbours swapped.
bool NearMiss(const std::string& a, const std::string& b)
{
    const std::string x = LowerText(a), y = LowerText(b);
    if (x == y)
        return true;
    const size_t n = x.size(), m = y.size();
    if (n + 1 < m || m + 1 < n)
        return false;
    size_t i = 0;
    while (i < n && i < m && x[i] == y[i])
        ++i;
    if (n == m) {
        if (x.compare(i + 1, std::string::npos, y, i + 1, std::string::npos) == 0)
            return true;
        return i + 1 < n && x[i] == y[i + 1] && x[i + 1] == y[i] &&
               x.compare(i + 2, std::string::npos, y, i + 2, std::string::npos) == 0;
    }
    return n < m ? x.compare(i, std::string::npos, y, i + 1, std::string::npos) == 0
                 : x.compare(i + 1, std::string::npos, y, i, std::string::npos) == 0;
}

std::string StripBlanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (!IsBlank(c))
            out += c;
    return out;
}

const char* WindowsName(int id)
{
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
    case WV_VISTA: return "Windows Vista and later";
    default: return "";
    }
}

// The identifiers that have a token in the allowed list.
std::vector<int> ListedVersions()
{
    std::vector<int> ids;
    for (int id = WV_UNKNOWN; id <= WV_VISTA; ++id)
        if (!AllowedListToken(id).empty())
            ids.push_back(id);
    return ids;
}

// vendor + "_" + type + "_" + a number, as the setup forms identifiers.
bool IsIdentifierForm(const std::string& id)
{
    const std::string::size_type last = id.rfind('_');
    if (last == std::string::npos || last + 1 >= id.size())
        return false;
    std::string number = id.substr(last + 1);
    if (number[0] == '-')
        number.erase(0, 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string::size_type first = id.find('_');
    return first > 0 && first < last && last - first > 1;
}

size_t CountOf(const std::string& s, char c)
{
    return static_cast<size_t>(std::count(s.begin(), s.end(), c));
}

// The environment the checker assumes for the target machine. A variable it
// does not know is shown as a placeholder: its value is the machine's.
class CTargetHost : public IIniHost {
public:
    explicit CTargetHost(const std::vector<std::pair<std::string, std::string>>& environment)
        : m_environment(environment)
    {
    }

    const std::string* Find(const std::string& name) const
    {
        for (const auto& v : m_environment)
            if (EqualNoCase(v.first, name))
                return &v.second;
        return nullptr;
    }

    std::string ExpandProcessEnvironment(const std::string& text) override
    {
        // One pass over the text, as the system expands: known names are
        // replaced, unknown ones stay, and their closing sign may open the next.
        std::string out;
        size_t i = 0;
        for (;;) {
            const size_t open = text.find('%', i);
            const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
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
                i = close;
            }
        }
    }

    std::string GetEnvironmentValue(const std::string& name) override
    {
        if (const std::string* value = Find(name))
            return *value;
        return name.empty() ? name : "<" + name + ">";
    }

    bool IsExistingPath(const std::string&) override { return false; }
    std::string GetShortPath(const std::string&) override { return std::string(); }
    void WarnDuplicate(const std::string&) override {}

private:
    const std::vector<std::pair<std::string, std::string>>& m_environment;
};

// What the checker knows of one INI file it read.
struct IniFacts {
    std::string file;  // as the medium spells it
    bool unreadable = false;
    std::map<std::string, int> sections;  // first header line
    std::map<std::pair<std::string, std::string>, int> lines;  // line of the value that counts
    std::map<std::pair<std::string, std::string>, std::string> values;  // as written

    int LineOf(const std::string& section, const std::string& key) const
    {
        auto k = lines.find({section, key});
        if (k != lines.end())
            return k->second;
        auto s = sections.find(section);
        return s == sections.end() ? 0 : s->second;
    }
    const std::string* ValueOf(const std::string& section, const std::string& key) const
    {
        auto v = values.find({section, key});
        return v == values.end() ? nullptr : &v->second;
    }
};

struct Where {
    Diagnostic::Origin origin = Diagnostic::Medium;
    int file = -1;  // index of the IniFacts
    int line = 0;
};

struct Found {
    bool exists = false;
    bool folder = false;
    bool outside = false;  // the path climbs out of the medium
    std::string asked;     // the path as asked for, tidied
    std::string actual;    // the path as the medium spells it
    bool caseDiffers = false;
};

struct Candidate {
    std::string identifier;
    Where where;
};

class CChecker {
public:
    CChecker(IMediumFiles& files, const CheckRequest& request)
        : m_files(files), m_request(request), m_host(request.environment)
    {
    }

    CheckResult Run();

private:
    // --- The medium
    const std::vector<MediumEntry>* Listing(const std::string& folder);
    Found Lookup(const std::string& rel);
    // A path of the settings made absolute as the setup does; false when it
    // lies outside the medium, rel then empty.
    static bool InMedium(const std::string& path, std::string& rel);
    std::string ChooseExe();

    // --- Diagnostics
    void Add(const Where& where, Severity severity, const char* rule, const std::string& message);
    Where At(int file, int line) const;
    Where WhereOf(const char* section, const char* key, bool fromOption) const;
    void CaseRule(const Where& where, const Found& found);

    // --- The INI files
    bool ReadIni(const std::string& name);
    void Lint(IniFacts& f, int index, const std::string& bytes);
    void HeaderRules(int index, int line, const std::string& name);
    void EntryRules(IniFacts& f, int index, int line, const std::string& text, const IniLine& l,
                    const std::string& section, bool sawHeader, bool& reportedBeforeHeader);
    void ValueRules(const IniFacts& f, int index);
    void ListRules(CIniModel& model, const IniFacts& f, int index);
    void PercentRule(const Where& where, const std::string& label, const std::string& text);

    // --- The settings
    void WindowsListRule();
    void JavaVersionRules();
    // early: the stages before the single-task modes run; normal: the run
    // goes on to the Java installer.
    void PrerequisiteRules(bool early, bool normal);
    void JreJwsRules(bool given);
    void WebStartRules();
    void JvmRules();
    bool JarRules(std::string& jarPath);
    void ClassFormRules();
    void QuoteRules();
    std::string BuildCommand(bool jarForm, const std::string& jarPath);

    IMediumFiles& m_files;
    const CheckRequest& m_request;
    CTargetHost m_host;
    std::map<std::string, std::pair<bool, std::vector<MediumEntry>>> m_listings;
    std::vector<IniFacts> m_ini;
    int m_last = -1;  // the file whose values count
    std::vector<Diagnostic> m_out;
    CSetupSettings m_settings;
    CSetupSettings m_beforeOptions;
    std::vector<Candidate> m_candidates;
    std::string m_exeName;
    std::string m_launcher;  // the delivered launcher found, as a path of the medium
};

// ---------------------------------------------------------------------------
// The medium

const std::vector<MediumEntry>* CChecker::Listing(const std::string& folder)
{
    auto it = m_listings.find(folder);
    if (it == m_listings.end()) {
        std::vector<MediumEntry> entries;
        const bool ok = m_files.List(folder, entries);
        std::sort(entries.begin(), entries.end(),
                  [](const MediumEntry& a, const MediumEntry& b) { return a.name < b.name; });
        it = m_listings.emplace(folder, std::make_pair(ok, entries)).first;
    }
    return it->second.first ? &it->second.second : nullptr;
}

Found CChecker::Lookup(const std::string& rel)
{
    Found f;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t cut = rel.find_first_of("\\/", start);
        const std::string part = rel.substr(start, cut == std::string::npos ? cut : cut - start);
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
    f.exists = true;
    f.folder = true;
    for (const std::string& part : parts) {
        f.asked += (f.asked.empty() ? "" : "\\") + part;
        const std::vector<MediumEntry>* list = Listing(f.actual);
        const MediumEntry* hit = nullptr;
        if (list) {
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
        f.caseDiffers = f.caseDiffers || hit->name != part;
        f.actual += (f.actual.empty() ? "" : "\\") + hit->name;
        f.folder = hit->folder;
    }
    return f;
}

bool CChecker::InMedium(const std::string& path, std::string& rel)
{
    rel.clear();
    if (path.size() < kBase.size() || !EqualNoCase(path.substr(0, kBase.size()), kBase))
        return path.size() + 1 == kBase.size() && EqualNoCase(path + "\\", kBase);
    rel = path.substr(kBase.size());
    return true;
}

std::string CChecker::ChooseExe()
{
    if (!m_request.exeName.empty())
        return m_request.exeName;
    // The INI name follows the executable: an executable beside an INI file
    // of its own name is the setup, setup.exe when there are several.
    std::vector<std::string> withIni;
    if (const std::vector<MediumEntry>* root = Listing("")) {
        for (const MediumEntry& e : *root) {
            if (e.folder || e.name.size() < 5 || !EqualNoCase(e.name.substr(e.name.size() - 4), ".exe"))
                continue;
            const std::string ini = ExeBaseName(e.name) + ".ini";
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

Where CChecker::At(int file, int line) const
{
    Where w;
    w.origin = file < 0 ? Diagnostic::Medium : Diagnostic::File;
    w.file = file;
    w.line = line;
    return w;
}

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

    m_ini.emplace_back();
    const int index = static_cast<int>(m_ini.size()) - 1;
    m_ini.back().file = found.actual;
    CaseRule(At(index, 0), found);
    Lint(m_ini.back(), index, bytes);

    CIniModel model(found.actual, m_host);
    model.SetSilentDuplicates(true);
    model.ReadText(bytes);
    const IniFacts& f = m_ini[static_cast<size_t>(index)];
    if (!f.unreadable) {
        ValueRules(f, index);
        ListRules(model, f, index);
    }

    ReadIniValues(model, m_settings);
    ReadIniLists(model, m_settings, [this, index](const std::string& identifier,
                                                  const std::string& key) {
        if (!identifier.empty() && !key.empty())
            m_candidates.push_back({identifier, At(index, m_ini[static_cast<size_t>(index)].LineOf(
                                                              "JVM_REGISTRY_KEYS", std::string()))});
    });
    m_last = index;
    return true;
}

void CChecker::Lint(IniFacts& f, int index, const std::string& bytes)
{
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        f.unreadable = true;
        Add(At(index, 0), Severity::Error, "encoding",
            "the file is UTF-16 text: setup.exe reads bytes in the ANSI code page and finds none "
            "of its settings; save it in the ANSI code page");
        return;
    }
    const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bom)
        Add(At(index, 1), Severity::Warning, "encoding",
            "the file begins with a UTF-8 byte-order mark: setup.exe reads it as part of the "
            "first line, which is then not what it seems; save the file without the mark");

    const size_t eof = bytes.find('\x1a');
    if (eof != std::string::npos) {
        const std::string rest = bytes.substr(eof + 1);
        if (rest.find_first_not_of(" \t\r\n\x1a") != std::string::npos) {
            const int line = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(eof), '\n'));
            Add(At(index, line), Severity::Warning, "end-of-file",
                "a Ctrl+Z byte ends the file here: setup.exe reads nothing after it");
        }
    }

    std::string section;
    bool sawHeader = false;
    bool reportedBeforeHeader = false;
    std::map<std::pair<std::string, std::string>, int> first;
    ForEachIniLinePlace(bytes, [&](const std::string& text, const IniLinePlace& place) {
        if (place.piece == 1)
            Add(At(index, place.number), Severity::Warning, "long-line",
                "the line is longer than 2047 bytes: setup.exe reads the rest as a line of its own");
        // The rest of a cut line, and a first line behind a mark, are told above.
        const bool told = place.piece > 0 || (bom && place.number == 1);
        if (place.piece == 0 && place.cutAtZero)
            Add(At(index, place.number), Severity::Warning, "zero-byte",
                "the line holds a zero byte: setup.exe ignores the rest of the line");
        if (place.piece == 0 && text.find('\r') != std::string::npos)
            Add(At(index, place.number), Severity::Warning, "line-end",
                "the line holds a carriage return without a line feed: setup.exe reads on to the "
                "next line feed");

        const IniLine l = ClassifyIniLine(text);
        if (l.kind == IniLine::Skip)
            return;
        if (l.kind == IniLine::Header) {
            section = l.name;
            sawHeader = true;
            if (!told)
                HeaderRules(index, place.number, l.name);
            if (!f.sections.count(l.name))
                f.sections[l.name] = place.number;
            return;
        }
        const std::pair<std::string, std::string> key(section, l.key);
        if (!told) {
            EntryRules(f, index, place.number, text, l, section, sawHeader, reportedBeforeHeader);
            auto earlier = first.find(key);
            if (earlier != first.end())
                Add(At(index, place.number), Severity::Warning, "duplicate-key",
                    (l.key.empty() ? std::string("the entry with the empty key")
                                   : "key " + Quote(l.key)) +
                        " is given again in " +
                        (section.empty() ? std::string("the lines before the first header")
                                         : SectionName(section)) +
                        " (first at line " + std::to_string(earlier->second) +
                        "): setup.exe stops at every start with \"Warning: Duplicate Entry\" "
                        "and takes this later value");
        }
        first.emplace(key, place.number);
        f.lines[key] = place.number;
        f.values[key] = l.value;
    });
}

void CChecker::HeaderRules(int index, int line, const std::string& name)
{
    IniFacts& f = m_ini[static_cast<size_t>(index)];
    auto seen = f.sections.find(name);
    if (IsIniSection(name)) {
        if (seen != f.sections.end())
            Add(At(index, line), Severity::Note, "section-again",
                "section " + SectionName(name) + " is opened again (first at line " +
                    std::to_string(seen->second) + "): its entries join the first block");
        return;
    }
    if (seen != f.sections.end())
        return;

    std::vector<std::string> known;
    for (const IniKey& k : IniKeys())
        if (std::find(known.begin(), known.end(), k.section) == known.end())
            known.push_back(k.section);
    for (const IniList& l : IniLists())
        known.push_back(l.section);

    std::string message = "section " + Quote(name) + " is not recognised";
    std::string hint;
    for (const std::string& k : known) {
        if (EqualNoCase(k, name)) {
            hint = "; section names are case-sensitive: did you mean " + Quote(k) + "?";
            break;
        }
        if (hint.empty() && StripBlanks(name) == k)
            hint = "; blanks inside the brackets are part of the name: did you mean " + Quote(k) +
                   "?";
    }
    for (size_t i = 0; hint.empty() && i < known.size(); ++i)
        if (NearMiss(known[i], StripBlanks(name)))
            hint = ": did you mean " + Quote(known[i]) + "?";
    if (hint.empty())
        message += ": setup.exe reads nothing from it";
    else
        message += hint + " setup.exe reads none of the keys under it";
    Add(At(index, line), Severity::Warning, "unknown-section", message);
}

void CChecker::EntryRules(IniFacts& f, int index, int line, const std::string& text,
                          const IniLine& l, const std::string& section, bool sawHeader,
                          bool& reportedBeforeHeader)
{
    const Where here = At(index, line);
    const size_t firstText = text.find_first_not_of(" \t");
    std::string trimmed = text;
    while (!trimmed.empty() && IsBlank(trimmed.back()))
        trimmed.pop_back();
    if (text[0] == ';') {
        Add(here, Severity::Warning, "comment",
            "\";\" does not start a comment: the line is an entry; comments start with \"#\" "
            "or \"'\"");
        return;
    }
    if (firstText == std::string::npos) {
        Add(here, Severity::Warning, "blank-line",
            "the line holds only blanks: it is an entry with the empty key, not an empty line");
        return;
    }
    if (firstText > 0 && (text[firstText] == '#' || text[firstText] == '\'')) {
        Add(here, Severity::Warning, "comment",
            "the line is no comment: only a \"#\" or \"'\" as its very first character starts "
            "one, so it is an entry");
        return;
    }
    if (text[0] == '[' && trimmed.back() == ']') {
        Add(here, Severity::Warning, "header",
            Quote(text) + " is no section header: a blank follows \"]\", so the line is an entry" +
                (section.empty() ? std::string() : " of " + SectionName(section)));
        return;
    }
    if (!sawHeader) {
        if (!reportedBeforeHeader)
            Add(here, Severity::Warning, "before-header",
                "the entries before the first section header belong to no section: setup.exe "
                "reads no setting from them");
        reportedBeforeHeader = true;
        return;
    }
    (void)f;

    const bool noEquals = text.find('=') == std::string::npos;
    const IniList* list = FindIniList(section);
    if (list) {
        if (noEquals && list->use == IniListUse::Append)
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": the installer gets it as the value of a property with "
                "the empty name, -D=" + QuotedPropertyValue(l.value));
        else if (noEquals && list->use == IniListUse::Candidates)
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": it names no registry key, so no Java is registered");
        else if (noEquals && list->use == IniListUse::Replace) {
            std::string scriptLine = SilentScriptText({"=" + l.value});
            scriptLine.resize(scriptLine.size() - 2);  // the line end
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": the answer script gets it as " + Quote(scriptLine));
        }
    } else if (IsIniSection(section)) {
        if (noEquals) {
            Add(here, Severity::Warning, "no-equals",
                "the line has no \"=\": it is read as a value with the empty key");
            return;
        }
        if (!FindIniKey(section, l.key)) {
            std::string hint;
            const IniKey* other = nullptr;
            for (const IniKey& k : IniKeys())
                if (l.key == k.key)
                    other = &k;
            if (other) {
                Add(here, Severity::Warning, "unknown-key",
                    "key " + Quote(l.key) + " is not recognised in " + SectionName(section) +
                        "; it belongs to " + SectionName(other->section));
                return;
            }
            auto name = [&section](const IniKey& k) {
                return Quote(k.key) +
                       (section == k.section ? std::string() : " of " + SectionName(k.section));
            };
            // Near misses: the same key in another case, with blanks or tabs
            // around it, or one edit apart; this section's keys first.
            for (int pass = 0; pass < 2 && hint.empty(); ++pass) {
                for (const IniKey& k : IniKeys()) {
                    if ((pass == 0) != (section == k.section))
                        continue;
                    if (EqualNoCase(l.key, k.key)) {
                        hint = "; keys are case-sensitive: did you mean " + name(k) + "?";
                        break;
                    }
                    if (StripBlanks(l.key) == k.key) {
                        hint = "; a tab is part of the key: did you mean " + name(k) + "?";
                        break;
                    }
                }
                for (const IniKey& k : IniKeys()) {
                    if (!hint.empty())
                        break;
                    if ((pass == 0) == (section == k.section) && NearMiss(l.key, k.key))
                        hint = ": did you mean " + name(k) + "?";
                }
            }
            Add(here, Severity::Warning, "unknown-key",
                "key " + Quote(l.key) + " is not recognised" +
                    (hint.empty() ? " in " + SectionName(section) + ": setup.exe ignores it"
                                  : hint));
            return;
        }
    } else {
        return;  // told once at the header
    }

    for (const char* comment : {" #", "\t#", " ;", "\t;"}) {
        const size_t at = l.value.find(comment);
        if (at != std::string::npos) {
            Add(here, Severity::Warning, "comment",
                "the value includes " + Quote(l.value.substr(at + 1)) +
                    ": setup.exe knows no comments at the end of a line");
            break;
        }
    }
}

std::string SettingText(const IniKey& key, const CSetupSettings& s)
{
    switch (key.type) {
    case IniType::String: return Quote(s.*key.text);
    case IniType::Flag: return s.*key.flag ? "on" : "off";
    case IniType::Integer: return std::to_string(s.*key.number);
    case IniType::Debug: return s.m_bDebug ? "debug mode" : s.m_bDebugLog ? "the debug log" : "off";
    }
    return std::string();
}

void CChecker::ValueRules(const IniFacts& f, int index)
{
    for (const IniKey& key : IniKeys()) {
        const std::string* value = f.ValueOf(key.section, key.key);
        const Where where = At(index, f.LineOf(key.section, key.key));
        const std::string written = std::string(key.key) + "=" + (value ? *value : "");
        // An empty text is what an author means by it; an empty number or
        // flag reads as -1, which nobody writes on purpose.
        if (!value || (value->empty() && key.type != IniType::String)) {
            CSetupSettings missing, byDefault;
            missing.SetDefaults();
            byDefault.SetDefaults();
            ApplyIniValue(key, "", missing);
            ApplyIniValue(key, key.defaultText, byDefault);
            const std::string now = SettingText(key, missing), def = SettingText(key, byDefault);
            if (now != def)
                Add(where, Severity::Warning, "missing-key",
                    (value ? Quote(written) + " reads as "
                           : SectionName(key.section) + " has no " + Quote(key.key) +
                                 ": it reads as ") +
                        now + ", not as its default " + def +
                        (value ? "" : "; a file that is read replaces every default"));
            continue;
        }
        if (key.type == IniType::String || value->empty() || value->find('%') != std::string::npos)
            continue;
        CSetupSettings read;
        ApplyIniValue(key, *value, read);
        const int number = AtoiValue(*value);
        const bool plain = IsPlainInteger(*value);
        if (key.type == IniType::Integer && !plain) {
            Add(where, Severity::Warning, "integer",
                Quote(written) + " reads as " + std::to_string(number) +
                    ": an integer ends at the first character that is not a digit");
        } else if (key.type == IniType::Flag && !plain && !IsWordForOff(*value)) {
            Add(where, Severity::Warning, "flag",
                Quote(written) + " reads as " + std::to_string(number) + ", so the flag is " +
                    SettingText(key, read) + ": flags are numbers" +
                    (IsWordForOn(*value) ? ", 1 switches it on" : ""));
        } else if (key.type == IniType::Debug) {
            if (!plain || (number != 0 && number != 1 && number != 2))
                Add(where, Severity::Warning, "flag",
                    Quote(written) + " reads as " + std::to_string(number) +
                        ": only 2 (debug mode) and 1 (the debug log) mean something, so " +
                        (number == 2 ? "debug mode is on"
                         : number == 1 ? "the debug log is on"
                                       : "both are off"));
            else if (number == 2)
                Add(where, Severity::Note, "debug",
                    Quote(written) + " shows a message box at every step: do not ship the "
                                     "medium so");
            else if (number == 1)
                Add(where, Severity::Note, "debug",
                    Quote(written) + " starts the installer with java.exe in a console window "
                                     "and asks it for a debug log");
        }
    }

    // References to environment variables, in every setting and list entry.
    for (const auto& entry : f.values) {
        const std::string& section = entry.first.first;
        const std::string& key = entry.first.second;
        if (FindIniList(section)) {
            PercentRule(At(index, f.LineOf(section, key)), "the entry",
                        key + "=" + entry.second);
        } else if (FindIniKey(section, key)) {
            PercentRule(At(index, f.LineOf(section, key)), Quote(key), entry.second);
        }
    }
}

void CChecker::PercentRule(const Where& where, const std::string& label, const std::string& text)
{
    std::vector<std::string> unknown;
    size_t i = 0;
    for (;;) {
        const size_t open = text.find('%', i);
        const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
        if (close == std::string::npos)
            break;
        const std::string name = text.substr(open + 1, close - open - 1);
        i = close + 1;
        if (name.empty()) {
            Add(where, Severity::Warning, "percent",
                "\"%%\" in " + label + " vanishes: a percent sign cannot be escaped");
            continue;
        }
        if (name.find_first_of(" \t") != std::string::npos) {
            Add(where, Severity::Warning, "percent",
                "in " + label + " the text " + Quote(name) +
                    " between two \"%\" signs is taken as the name of a variable: two \"%\" "
                    "always form a reference");
            continue;
        }
        if (!m_host.Find(name)) {
            if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
            continue;
        }
        // A variable the target is assumed to have: its value must not lead back to it.
        std::vector<std::string> path{name};
        std::set<std::string> done;
        std::function<bool(const std::string&)> loops = [&](const std::string& var) {
            const std::string* value = m_host.Find(var);
            if (!value)
                return false;
            for (size_t j = 0;;) {
                const size_t a = value->find('%', j);
                const size_t b = a == std::string::npos ? a : value->find('%', a + 1);
                if (b == std::string::npos)
                    return false;
                const std::string next = value->substr(a + 1, b - a - 1);
                j = b + 1;
                for (const std::string& p : path)
                    if (EqualNoCase(p, next)) {
                        path.push_back(next);
                        return true;
                    }
                if (next.empty() || done.count(LowerText(next)))
                    continue;
                path.push_back(next);
                if (loops(next))
                    return true;
                path.pop_back();
                done.insert(LowerText(next));
            }
        };
        if (loops(name)) {
            std::string chain;
            for (const std::string& p : path)
                chain += (chain.empty() ? "%" : " -> %") + p + "%";
            Add(where, Severity::Error, "percent",
                label + " refers to a variable that refers to itself (" + chain +
                    "): setup.exe stops expanding after " +
                    std::to_string(CIniModel::kMaxSubstitutions) +
                    " substitutions and uses the text as it stands");
        }
    }
    if (!unknown.empty()) {
        std::string names;
        for (const std::string& n : unknown)
            names += (names.empty() ? "%" : ", %") + n + "%";
        Add(where, Severity::Note, "percent",
            label + " refers to " + names +
                ": the value depends on the target machine's environment");
    }
}

void CChecker::ListRules(CIniModel& model, const IniFacts& f, int index)
{
    for (const IniList& list : IniLists()) {
        const int section = model.FindSection(list.section);
        for (const auto& entry : model.RawEntries(section)) {
            const Where where = At(index, f.LineOf(list.section, entry.first));
            if (list.use == IniListUse::Append) {
                // The name goes on the command line unquoted.
                const std::string name = (entry.first + "=" + entry.second).substr(
                    0, (entry.first + "=" + entry.second).find('='));
                if (name.find_first_of(" \t\"") != std::string::npos)
                    Add(where, Severity::Error, "property-name",
                        "the property name " + Quote(name) +
                            " holds a blank or a quote: the launcher receives it as more than "
                            "one word");
            } else if (list.use == IniListUse::Candidates && !entry.first.empty()) {
                std::string identifier, key;
                SplitAtLastEquals(entry.first + "=" + entry.second, identifier, key);
                if (identifier.find('%') != std::string::npos)
                    continue;
                if (key.empty())
                    Add(where, Severity::Warning, "registry-key",
                        "the entry names no registry key: no Java is registered for " +
                            Quote(identifier));
                else if (!IsIdentifierForm(identifier))
                    Add(where, Severity::Warning, "registry-key",
                        "the identifier " + Quote(identifier) +
                            " is not in the form vendor_type_version (such as SUN_JRE_142): "
                            "the setup never asks for it by name");
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The settings

void CChecker::WindowsListRule()
{
    const std::string& list = m_settings.m_strAllowedWindowsVersions;
    if (list.empty())
        return;
    const Where where = WhereOf("Setup", "AllowedWindowsVersions", false);
    const std::string normal = NormaliseAllowedList(list);
    std::set<int> admitted, standalone;
    for (int id : ListedVersions())
        if (IsVersionInAllowedList(id, normal))
            admitted.insert(id);

    // The words of the list, each read as a run of known tokens.
    std::vector<std::string> chunks;
    std::string chunk;
    for (char c : normal + ",") {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            chunk += c;
        } else if (!chunk.empty()) {
            chunks.push_back(chunk);
            chunk.clear();
        }
    }
    for (const std::string& word : chunks) {
        std::set<int> found;
        size_t at = 0;
        while (at < word.size()) {
            int best = -1;
            size_t bestSize = 0;
            for (int id : ListedVersions()) {
                const std::string token = AllowedListToken(id);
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
        std::string inside;
        for (int id : ListedVersions())
            if (word.find(AllowedListToken(id)) != std::string::npos)
                inside += std::string(inside.empty() ? "" : ", ") + WindowsName(id);
        Add(where, Severity::Warning, "windows-versions",
            "the token " + Quote(word) +
                " of AllowedWindowsVersions is no Windows version setup.exe knows (95, 95B, 98, "
                "98SE, NT35, NT40, 2000, XP, 2003, VISTA)" +
                (inside.empty() ? std::string(": it admits nothing")
                                : ": it admits " + inside + " by the token inside it"));
    }

    const std::pair<int, int> pairs[] = {{WV_98, WV_98SE}, {WV_95, WV_95B}};
    for (const auto& p : pairs) {
        const std::string small = AllowedListToken(p.first), big = AllowedListToken(p.second);
        if (standalone.count(p.first) && !admitted.count(p.second))
            Add(where, Severity::Warning, "windows-versions",
                "AllowedWindowsVersions admits " + std::string(WindowsName(p.first)) +
                    " but not " + WindowsName(p.second) + ": list " + Quote(big) + " as well");
        if (!standalone.count(p.first) && standalone.count(p.second))
            Add(where, Severity::Warning, "windows-versions",
                "AllowedWindowsVersions also admits " + std::string(WindowsName(p.first)) +
                    ": " + Quote(small) + " occurs inside " + Quote(big));
    }
    if (admitted.count(WV_NT35))
        Add(where, Severity::Note, "windows-versions",
            "AllowedWindowsVersions admits Windows NT 3.51, which setup.exe refuses anyway "
            "(\"Unsupported Operating System\")");
    if (admitted.empty())
        Add(where, Severity::Error, "windows-versions",
            "AllowedWindowsVersions admits no Windows version but ME and unrecognised ones: "
            "every other system sees \"Wrong Windows Version\"");
    else if (!admitted.count(WV_VISTA))
        Add(where, Severity::Warning, "windows-versions",
            "AllowedWindowsVersions lacks \"VISTA\": Windows Vista and every later Windows (7, "
            "8, 10, 11) report themselves as VISTA and are refused");
}

void CChecker::JavaVersionRules()
{
    const CSetupSettings& s = m_settings;
    if (!s.m_bUseInstalledJVM)
        return;
    const struct {
        const char* key;
        int value;
    } parts[] = {{"RequiredMajorVersion", s.m_nRequiredMajorVersion},
                 {"RequiredMinorVersion", s.m_nRequiredMinorVersion},
                 {"RequiredBuildVersion", s.m_nRequiredBuildVersion}};
    const int required = RequiredVersionNumber(s.m_nRequiredMajorVersion, s.m_nRequiredMinorVersion,
                                               s.m_nRequiredBuildVersion);
    for (const auto& part : parts)
        if (part.value > 9)
            Add(WhereOf("JVM", part.key, false), Severity::Warning, "java-version",
                Quote(std::string(part.key) + "=" + std::to_string(part.value)) +
                    " is more than one digit: the setup forms 100 x major + 10 x minor + build (" +
                    std::to_string(required) +
                    " here) and reads installed versions as three digits (11.0.2 as 110)");

    if (VendorKeyFor(s.m_strRequiredVendor, s.m_strRequiredType).empty())
        Add(WhereOf("JVM", "RequiredVendor", false), Severity::Warning, "vendor",
            "no registry tree is walked for RequiredVendor " + Quote(s.m_strRequiredVendor) +
                " and RequiredType " + Quote(s.m_strRequiredType) +
                " (known: SUN, BORLAND, INPRISE or IBM with JRE or JDK): only [JVM_REGISTRY_KEYS] "
                "entries can be found");

    if (m_candidates.empty())
        return;
    const std::string preferred =
        CandidateIdentifier(s.m_strRequiredVendor, s.m_strRequiredType, required);
    bool named = false, sun = false;
    for (const Candidate& c : m_candidates) {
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
    const CSetupSettings& s = m_settings;
    struct Need {
        bool on;
        const char* key;
        std::string file;
        const char* when;
    };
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
        if (found.exists && !found.folder)
            CaseRule(where, found);
        else
            Add(where, Severity::Warning, "installer",
                std::string(need.key) + " is on but " + need.file +
                    " is not on the medium: " + need.when +
                    " the step is skipped without a word");
    }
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
    const bool absolute = exe.size() >= 2 && (exe[1] == ':' || (exe[0] == '\\' && exe[1] == '\\'));
    if (absolute && !package) {
        Add(where, severity, "jrejws",
            "jreSetupExe " + Quote(exe) +
                " is put after the setup's folder, so the program started is " +
                Quote(kBase + exe) + ": name a file of the medium");
        return;
    }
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
    const CSetupSettings& s = m_settings;
    const bool fromOption = s.m_strJVMPath != m_beforeOptions.m_strJVMPath;
    const Where where = WhereOf("JVM", "Path", fromOption);
    const std::string label = fromOption ? "-jvm" : "[JVM] Path";
    const bool installed = s.m_bUseInstalledJVM;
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
    if (!InMedium(ResolvePath(kBase, s.m_strJVMPath), rel)) {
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
    const Found javaw = Lookup(home.actual + "\\bin\\javaw.exe");
    const Found java = Lookup(home.actual + "\\bin\\java.exe");
    const bool hasJavaw = javaw.exists && !javaw.folder, hasJava = java.exists && !java.folder;
    const bool console = s.m_bDebug || s.m_bDebugLog;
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
    const Found& used = console || !hasJavaw ? java : javaw;
    CaseRule(where, used);
    m_launcher = kBase + used.actual;
}

bool CChecker::JarRules(std::string& jarPath)
{
    const CSetupSettings& s = m_settings;
    const bool fromOption = s.m_strInstallerJar != m_beforeOptions.m_strInstallerJar;
    const Where where = WhereOf("Java", "InstallerJar", fromOption);
    const std::string label = fromOption ? "-jar" : "InstallerJar";
    const std::string& jar = s.m_strInstallerJar;
    if (jar.empty())
        return false;
    if (jar.find('<') != std::string::npos) {
        jarPath = ResolvePath(kBase, jar);
        return true;  // told as a reference to the environment
    }
    const std::string resolved = ResolvePath(kBase, jar);
    if (resolved.find('*') != std::string::npos) {
        std::string directory, pattern;
        SplitWildcardPath(resolved, directory, pattern);
        if (directory.find_first_of("*?") != std::string::npos) {
            Add(where, Severity::Error, "installer-jar",
                label + " " + Quote(jar) +
                    " has a wildcard in a folder name: the setup's search finds nothing there");
            return false;
        }
        std::string rel;
        const Found folder = InMedium(directory, rel) ? Lookup(rel) : Found();
        if (!InMedium(directory, rel) || folder.outside) {
            Add(where, Severity::Note, "installer-jar",
                label + " " + Quote(jar) +
                    " lies outside the medium: whether it matches a jar depends on the target "
                    "machine");
            jarPath = resolved;
            return true;
        }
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
        Add(where, Severity::Error, "installer-jar",
            label + " " + Quote(jar) +
                " holds a \"?\" but no \"*\": the setup hands the name with the \"?\" to the "
                "launcher, which cannot open it");
        return false;
    }
    const Found found = Lookup(rel);
    if (!found.exists)
        return false;
    if (found.folder) {
        Add(where, Severity::Error, "installer-jar",
            label + " " + Quote(jar) +
                " is a folder: the setup starts the launcher with -jar and the folder");
        jarPath = resolved;
        return true;
    }
    CaseRule(where, found);
    jarPath = kBase + found.actual;
    return true;
}

void CChecker::ClassFormRules()
{
    const CSetupSettings& s = m_settings;
    const bool jarFromOption = s.m_strInstallerJar != m_beforeOptions.m_strInstallerJar;
    const bool mainFromOption = s.m_strMainClass != m_beforeOptions.m_strMainClass;
    const bool cpFromOption = s.m_strClassPath != m_beforeOptions.m_strClassPath;
    const std::string& jar = s.m_strInstallerJar;
    if (s.m_strMainClass.empty()) {
        Add(WhereOf("Java", jar.empty() ? "MainClass" : "InstallerJar",
                    jar.empty() ? mainFromOption : jarFromOption),
            Severity::Error, "installer-jar",
            (jar.empty() ? std::string("InstallerJar is empty")
                         : (jarFromOption ? "-jar " : "InstallerJar ") + Quote(jar) +
                               " matches no file on the medium") +
                " and MainClass is empty: the launcher is started with neither a jar nor a "
                "class");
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
    size_t start = 0;
    for (;;) {
        const size_t cut = s.m_strClassPath.find(';', start);
        const std::string entry = s.m_strClassPath.substr(start, cut == std::string::npos ? cut : cut - start);
        start = cut + 1;
        std::string rel;
        if (!entry.empty() && entry.find_first_of("*<") == std::string::npos &&
            InMedium(ResolvePath(kBase, entry), rel)) {
            const Found found = Lookup(rel);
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
    for (const auto& t : texts)
        if (CountOf(*t.value, '"') % 2)
            Add(WhereOf("JVM", t.key, false), Severity::Error, "quotes",
                std::string(t.key) +
                    " has an odd number of double quotes: the launcher reads the rest of the "
                    "command line as one argument");
}

std::string CChecker::BuildCommand(bool jarForm, const std::string& jarPath)
{
    const CSetupSettings& s = m_settings;
    // Numbers the machine gives; each is shown as its placeholder.
    const struct {
        long long value;
        const char* name;
    } numbers[] = {{1000000001, "<MHz>"},         {1000000002, "<memory MB>"},
                   {1000000003, "<free MB>"},     {1000000004, "<size MB>"},
                   {1000000005, "<screen width>"}, {1000000006, "<screen height>"},
                   {1000000007, "<bits per pixel>"}};
    SystemFacts facts;
    facts.jvmOptions = s.m_strJVMOptions;
    facts.jvmLocation = ResolvePath(kBase, s.m_strJVMPath);
    facts.processorVendor = "<processor vendor>";
    facts.speedMHz = static_cast<int>(numbers[0].value);
    facts.memoryMB = static_cast<int>(numbers[1].value);
    facts.osName = "<Windows name>";
    facts.quiet = s.m_bQuiet;
    facts.debugJex = s.m_bDebugJex;
    facts.debugLog = s.m_bDebugLog;
    facts.jvmProperties = s.m_arrJVMProperties;
    facts.installedJvm = s.m_bUseInstalledJVM;
    if (const std::string* merge = m_host.Find("MERGECONFIG")) {
        facts.mergeConfigSet = true;
        facts.mergeConfig = *merge;
    }
    DriveFacts drive;
    drive.root = "C:\\";
    drive.kindWord = "<drive type>";
    drive.label = "<volume label>";
    drive.ready = true;
    drive.freeBytes = numbers[2].value * 1048576;
    drive.totalBytes = numbers[3].value * 1048576;
    facts.drives.push_back(drive);
    facts.name = s.m_strName;
    facts.description = s.m_strDescription;
    facts.version = s.m_strVersion;
    facts.screenWidth = static_cast<int>(numbers[4].value);
    facts.screenHeight = static_cast<int>(numbers[5].value);
    facts.colorDepth = static_cast<int>(numbers[6].value);
    facts.exeFile = kBase + ExeBaseName(m_exeName) + ".exe";
    facts.destination = s.m_strDestination;
    facts.administrator = false;

    std::string properties = ReplaceNoBreakSpaces(BuildSystemProperties(facts));
    for (const auto& n : numbers) {
        const std::string from = QuotedPropertyValue(std::to_string(n.value));
        const std::string to = QuotedPropertyValue(n.name);
        for (size_t at = properties.find(from); at != std::string::npos;
             at = properties.find(from, at + to.size()))
            properties.replace(at, from.size(), to);
    }
    const std::string admin = PropertyItem("com.orbelta.system.administratorprivilegs", "false");
    const size_t at = properties.rfind(admin);
    if (at != std::string::npos)
        properties.replace(at, admin.size(),
                           PropertyItem("com.orbelta.system.administratorprivilegs",
                                        "<true or false>"));

    const std::string parameters = ProgramParametersForm(s.m_strProgramParameters);
    const std::string launcher =
        s.m_bUseInstalledJVM
            ? std::string("<installed Java>\\bin\\") + (s.m_bDebug || s.m_bDebugLog ? "java.exe" : "javaw.exe")
            : !m_launcher.empty() ? m_launcher
                                  : ResolvePath(kBase, s.m_strJVMPath) +
                                        (s.m_bDebug || s.m_bDebugLog ? "\\bin\\java.exe"
                                                                     : "\\bin\\javaw.exe");
    return ProcessCommandLine(
        launcher, jarForm ? JarFormParameters(properties, jarPath, parameters)
                          : ClassFormParameters(s.m_strClassPath, properties, s.m_strMainClass,
                                                parameters));
}

CheckResult CChecker::Run()
{
    CheckResult result;
    result.exeName = m_exeName = ChooseExe();
    result.iniName = ExeBaseName(result.exeName) + ".ini";

    m_settings.SetDefaults();
    if (ReadIni(result.iniName))
        result.iniName = m_ini.front().file;
    else
        Add(Where(), Severity::Note, "no-ini",
            "there is no " + result.iniName + ": " + result.exeName +
                " runs on its built-in defaults");
    m_beforeOptions = m_settings;

    bool help = false;
    if (!m_request.setupArgs.empty()) {
        std::vector<std::string> args = m_request.setupArgs;
        Where commandLine;
        commandLine.origin = Diagnostic::CommandLine;
        const bool ok = ApplyOptions(args, m_settings, [&](const std::string& file) {
            const bool absolute = file.size() >= 2 && (file[1] == ':' || file[0] == '\\' || file[0] == '/');
            if (absolute) {
                Add(commandLine, Severity::Note, "ini-option",
                    "-ini " + Quote(file) + " lies outside the medium: not checked");
                m_beforeOptions = m_settings;
                return;
            }
            const Found found = Lookup(file);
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
            if (!found.outside && s.m_strMsiPackage.find(':') == std::string::npos &&
                (!found.exists || found.folder))
                Add(commandLine, Severity::Error, "msi",
                    "-msi " + Quote(s.m_strMsiPackage) + " is not on the medium");
            else
                CaseRule(commandLine, found);
        }
    }
    if (normalRun) {
        JavaVersionRules();
        JvmRules();
        std::string jarPath;
        const bool jarForm = JarRules(jarPath);
        if (!jarForm)
            ClassFormRules();
        result.command = BuildCommand(jarForm, jarPath);
    } else {
        result.noCommand = help ? "setup.exe shows its help"
                           : s.m_bUpdateEnvironment ? "-u only broadcasts an environment change"
                           : s.m_bStopMySQL         ? "-stopmysql only stops a service"
                           : s.m_bWebStart          ? "-webstart only installs the Web Start component"
                                                    : "-jrejws only installs the delivered runtime";
    }

    // Files in the order they were read, each by line; then the command
    // line and the medium as a whole.
    auto rank = [this](const Diagnostic& d) {
        if (d.origin == Diagnostic::File)
            for (size_t i = 0; i < m_ini.size(); ++i)
                if (m_ini[i].file == d.file)
                    return static_cast<int>(i);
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

}  // namespace

int CheckResult::Count(Severity severity) const
{
    int n = 0;
    for (const Diagnostic& d : diagnostics)
        n += d.severity == severity;
    return n;
}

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
