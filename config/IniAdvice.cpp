#include "config/IniAdvice.h"

#include "config/IniModel.h"
#include "config/IniSchema.h"

#include <algorithm>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string s)
{
    for (char& c : s)
        c = Lower(c);
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return LowerText(a) == LowerText(b);
}

// In double quotes, control bytes made visible.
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

std::string SectionName(const std::string& section)
{
    return "[" + section + "]";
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

// Without the blanks and tabs at either end.
std::string TrimBlanks(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

const char kEntriesBeforeHeaderText[] =
    "the entries before the first section header belong to no section: setup.exe reads no "
    "setting from them";

std::string UnknownSectionText(const std::string& name)
{
    if (IsIniSection(name))
        return std::string();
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
        if (hint.empty() && TrimBlanks(name) == k)
            hint = "; blanks inside the brackets are part of the name: did you mean " + Quote(k) +
                   "?";
    }
    for (size_t i = 0; hint.empty() && i < known.size(); ++i)
        if (NearMiss(known[i], TrimBlanks(name)))
            hint = ": did you mean " + Quote(known[i]) + "?";
    if (hint.empty())
        return message + ": setup.exe reads nothing from it";
    return message + hint + " setup.exe reads none of the keys under it";
}

std::string UnknownKeyText(const std::string& section, const std::string& key)
{
    if (FindIniList(section) || !IsIniSection(section) || FindIniKey(section, key))
        return std::string();
    for (const IniKey& k : IniKeys())
        if (key == k.key)
            return "key " + Quote(key) + " is not recognised in " + SectionName(section) +
                   "; it belongs to " + SectionName(k.section);
    auto name = [&section](const IniKey& k) {
        return Quote(k.key) + (section == k.section ? std::string() : " of " + SectionName(k.section));
    };
    // Near misses: the same key in another case, with blanks or tabs around
    // it, or one edit apart; this section's keys first.
    std::string hint;
    for (int pass = 0; pass < 2 && hint.empty(); ++pass) {
        for (const IniKey& k : IniKeys()) {
            if ((pass == 0) != (section == k.section))
                continue;
            if (EqualNoCase(key, k.key)) {
                hint = "; keys are case-sensitive: did you mean " + name(k) + "?";
                break;
            }
            if (TrimBlanks(key) == k.key) {
                hint = "; a tab is part of the key: did you mean " + name(k) + "?";
                break;
            }
        }
        for (const IniKey& k : IniKeys()) {
            if (!hint.empty())
                break;
            if ((pass == 0) == (section == k.section) && NearMiss(key, k.key))
                hint = ": did you mean " + name(k) + "?";
        }
    }
    return "key " + Quote(key) + " is not recognised" +
           (hint.empty() ? " in " + SectionName(section) + ": setup.exe ignores it" : hint);
}

std::vector<std::string> UnreadEntryTexts(const CIniModel& ini)
{
    std::vector<std::string> texts;
    for (const std::string& section : ini.SectionNames()) {
        const std::vector<std::pair<std::string, std::string>> entries =
            ini.RawEntries(ini.FindSection(section));
        if (section.empty()) {
            if (!entries.empty())
                texts.push_back(kEntriesBeforeHeaderText);
            continue;
        }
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
