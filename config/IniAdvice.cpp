/*
 * Compares the sections and keys of an INI file with the tables of known names and words a message
 * for those that are not read. UnreadEntryTexts walks the model in order and asks
 * UnknownSectionText about each named section, then UnknownKeyText about the keys of those that
 * pass; an empty answer means there is nothing to report. Both find their suggestion through
 * Closest, which tries the kinds of likeness from the strictest to the loosest.
 */
#include "config/IniAdvice.h"

#include "config/AsciiCase.h"
#include "config/IniModel.h"
#include "config/IniSchema.h"
#include "config/Messages.h"

#include <algorithm>
#include <cstring>

namespace {

// One edit apart without regard to case: a letter missing, added, changed,
// or two neighbours swapped.
bool NearMiss(const std::string& a, const std::string& b)
{
    const size_t n = a.size(), m = b.size();
    // Lengths two or more apart cannot be one edit apart. The sums avoid a subtraction of unsigned
    // sizes, which could wrap.
    if (n + 1 < m || m + 1 < n)
        return false;
    auto same = [&](size_t i, size_t j) { return LowerAscii(a[i]) == LowerAscii(b[j]); };
    // The rest of each from i and j on is the same.
    auto rest = [&](size_t i, size_t j) {
        if (n - i != m - j)
            return false;
        for (; i < n; ++i, ++j)
            if (!same(i, j))
                return false;
        return true;
    };
    size_t i = 0;
    while (i < n && i < m && same(i, i))
        ++i;
    // Equal but for case counts as near too. Closest depends on this for a name such as " jvm "
    // against "JVM": it fails the Case test for its blanks and the Blanks test for its letters,
    // and is caught here.
    if (i == n && i == m)
        return true;
    // At the first difference i, either one letter changed and the rest agrees, or two neighbours
    // are swapped. For "abdc" and "abcd" i is 2: rest(3, 3) fails on c against d, but the letters
    // match crosswise and rest(4, 4) is empty, so the answer is true.
    if (n == m)
        return rest(i + 1, i + 1) || (i + 1 < n && same(i, i + 1) && same(i + 1, i) && rest(i + 2, i + 2));
    // The longer name has one letter more, which is skipped at the first difference. For "Jav" and
    // "Java" i is 3, and rest(3, 4) compares two empty ends.
    return n < m ? rest(i, i + 1) : rest(i + 1, i);
}

// Without the blanks and tabs at either end.
std::string TrimBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// In double quotes, control bytes made visible.
void AppendQuoted(std::string& out, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control byte
        // in the test below; as unsigned it is copied unchanged. The byte 0x1b is written as \x1b.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

enum class Likeness { None, Case, Blanks, Near };

// The first of the names that the name probably means: the same in another
// letter case, else the same between blanks or tabs, else one edit apart.
Likeness Closest(const std::string& name, const std::vector<const char*>& names, size_t& found)
{
    const std::string trimmed = TrimBlanks(name);
    const struct {
        Likeness likeness;
        bool (*like)(const std::string&, const std::string&);
    } tests[] = {
        {Likeness::Case, EqualNoCase},
        {Likeness::Blanks, [](const std::string& a, const std::string& b) { return a == b; }},
        {Likeness::Near, NearMiss},
    };
    // The tests form the outer loop, so a stricter likeness to a later name wins over a looser one
    // to an earlier name. The Case test takes the name untrimmed, so that a name with blanks
    // around it is not explained as a matter of letter case alone. On None, found is no valid
    // index.
    for (const auto& t : tests)
        for (found = 0; found < names.size(); ++found)
            if (t.like(t.likeness == Likeness::Case ? name : trimmed, names[found]))
                return t.likeness;
    return Likeness::None;
}

}  // namespace

const char kEntriesBeforeHeaderText[] =
    "the entries before the first section header belong to no section: setup.exe reads no "
    "setting from them";

std::string UnknownSectionText(const std::string& name)
{
    // The message sections have rules of their own (setup-check).
    if (IsIniSection(name) || IsMessageSection(name))
        return std::string();
    std::vector<const char*> known;
    // The table has an entry for each key, so a section can come up repeatedly; it is kept once.
    // The names are compared by their text, as equal names need not share an address.
    for (const IniKey& k : IniKeys())
        if (std::find_if(known.begin(), known.end(),
                         [&k](const char* s) { return strcmp(s, k.section) == 0; }) == known.end())
            known.push_back(k.section);
    // List sections follow the sections of keys, so on equal likeness a section of keys is
    // suggested.
    for (const IniList& l : IniLists())
        known.push_back(l.section);

    std::string out = "section ";
    AppendQuoted(out, name);
    out += " is not recognised";
    size_t found = 0;
    const Likeness likeness = Closest(name, known, found);
    if (likeness == Likeness::None)
        return out + ": setup.exe reads nothing from it";
    out += likeness == Likeness::Case     ? "; section names are case-sensitive: did you mean "
           : likeness == Likeness::Blanks ? "; blanks inside the brackets are part of the name: "
                                            "did you mean "
                                          : ": did you mean ";
    AppendQuoted(out, known[found]);
    return out + "? setup.exe reads none of the keys under it";
}

std::string UnknownKeyText(const std::string& section, const std::string& key)
{
    // In a list section the keys are the entries themselves, so none can be unknown. A section
    // that is itself unknown gets no advice on its keys, since UnknownSectionText already covers
    // them.
    if (FindIniList(section) || !IsIniSection(section) || FindIniKey(section, key) ||
        IsMessageSection(section))
        return std::string();
    std::string out = "key ";
    AppendQuoted(out, key);
    out += " is not recognised";
    // A key spelled exactly like a known one is taken as misplaced before any likeness is tried.
    // When several sections have that key, the first in the table is named.
    for (const IniKey& k : IniKeys())
        if (key == k.key)
            return out + " in [" + section + "]; it belongs to [" + k.section + "]";
    // This section's keys first, then the others.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<const char*> names;
        std::vector<const char*> sections;
        // Pass 0 takes the keys of this section, pass 1 those of the others, so a near miss here
        // wins over a mere case difference elsewhere. The two vectors grow together: found indexes
        // both the key and its section.
        for (const IniKey& k : IniKeys())
            if ((section == k.section) == (pass == 0)) {
                names.push_back(k.key);
                sections.push_back(k.section);
            }
        size_t found = 0;
        const Likeness likeness = Closest(key, names, found);
        if (likeness == Likeness::None)
            continue;
        out += likeness == Likeness::Case     ? "; keys are case-sensitive: did you mean "
               : likeness == Likeness::Blanks ? "; a tab is part of the key: did you mean "
                                              : ": did you mean ";
        AppendQuoted(out, names[found]);
        if (pass == 1)
            out += std::string(" of [") + sections[found] + "]";
        return out + "?";
    }
    return out + " in [" + section + "]: setup.exe ignores it";
}

std::vector<std::string> UnreadEntryTexts(const CIniModel& ini)
{
    std::vector<std::string> texts;
    for (const std::string& section : ini.SectionNames()) {
        const std::vector<std::pair<std::string, std::string>> entries =
            ini.RawEntries(ini.FindSection(section));
        // The model gives the entries before the first header under an empty section name. One
        // text stands for them all.
        if (section.empty()) {
            if (!entries.empty())
                texts.push_back(kEntriesBeforeHeaderText);
            continue;
        }
        // One text covers an unknown section, and its keys are skipped: advice on each of them
        // would only repeat that nothing there is read.
        const std::string unknown = UnknownSectionText(section);
        if (!unknown.empty()) {
            texts.push_back(unknown);
            continue;
        }
        for (const auto& entry : entries) {
            // An entry without a name is a line without "=" or of blanks.
            if (entry.first.find_first_not_of(" \t") == std::string::npos)
                continue;
            const std::string text = UnknownKeyText(section, entry.first);
            if (!text.empty())
                texts.push_back(text);
        }
    }
    return texts;
}
