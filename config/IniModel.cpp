/*
 * Keeps an INI file as ordered sections of ordered entries and turns it back into text. ReadText
 * sends each entry through SetValue, which adds to m_arrSectionNames, m_arrSections and
 * m_sectionIndex together, so one section number fits all three. Lookups go from FindSection to
 * Section::Find, which probes a hash table of entry numbers. Values are stored raw and expanded
 * only on the way out by GetValue and GetSection, so WriteText puts %NAME% references back
 * unexpanded.
 */
#include "config/IniModel.h"

#include <algorithm>
#include <climits>

namespace {

std::string WithoutQuotes(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '"')
            out += c;
    return out;
}

}  // namespace

CIniModel::CIniModel(const std::string& fileName, IIniHost& host)
    : m_strFileName(fileName), m_host(host)
{
}

// Entries above the first header go to the section named "". A header that comes again continues
// the section already there, because SetValue looks it up by name.
void CIniModel::ReadText(const std::string& bytes)
{
    std::string section;
    ForEachIniLine(bytes, [this, &section](const std::string& line) {
        IniLine l = ClassifyIniLine(line);
        if (l.kind == IniLine::Header)
            section = l.name;
        else if (l.kind == IniLine::Entry)
            SetValue(section, l.key, l.value, true);
    });
}

// Comment lines never reach the model, so they are not in the text. An entry read from a line
// without '=' has an empty key and is written as "=value", which reads back as the same entry.
std::string CIniModel::WriteText() const
{
    std::string out;
    for (size_t s = 0; s < m_arrSections.size(); ++s) {
        const Section& sec = m_arrSections[s];
        // A section can be left without entries by DeleteValue; it gets no header either.
        if (sec.keys.empty())
            continue;
        // With the flag set, the nameless section is written as "[]", which ClassifyIniLine reads
        // back as the name "".
        if (m_bHeaderForEmptySection || !m_arrSectionNames[s].empty())
            out += "[" + m_arrSectionNames[s] + "]\r\n";
        for (size_t i = 0; i < sec.keys.size(); ++i)
            out += sec.keys[i] + "=" + sec.values[i] + "\r\n";
        out += "\r\n";
    }
    return out;
}

int CIniModel::FindSection(const std::string& name) const
{
    auto it = m_sectionIndex.find(name);
    return it == m_sectionIndex.end() ? -1 : it->second;
}

// Takes the -1 of a failed FindSection as it is, so callers can chain the two and test only the
// key.
int CIniModel::FindKey(int sectionIndex, const std::string& key) const
{
    if (sectionIndex < 0 || static_cast<size_t>(sectionIndex) >= m_arrSections.size())
        return -1;
    return m_arrSections[static_cast<size_t>(sectionIndex)].Find(key, std::hash<std::string>()(key));
}

// Linear probing from the slot the hash selects: with 16 slots the mask is 15, and hash 35 starts
// at slot 3. The loop has no other end than a match or a free slot, so the table must never be
// full; Add keeps it at most half full.
int CIniModel::Section::Find(const std::string& key, size_t hash) const
{
    if (slots.empty())
        return -1;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.entry < 0)
            return -1;
        if (slot.hash == hash && keys[static_cast<size_t>(slot.entry)] == key)
            return slot.entry;
    }
}

// slotCount must be a power of two, for the mask, and larger than the number of entries, or the
// search for a free slot would not end. The kept hashes save hashing the keys again.
void CIniModel::Section::Rebuild(size_t slotCount)
{
    slots.assign(slotCount, Slot{0, -1});
    const size_t mask = slotCount - 1;
    for (size_t e = 0; e < keys.size(); ++e) {
        size_t i = hashes[e] & mask;
        while (slots[i].entry >= 0)
            i = (i + 1) & mask;
        slots[i] = Slot{hashes[e], static_cast<int>(e)};
    }
}

// Does not look for an equal key; SetValue has done so before.
void CIniModel::Section::Add(const std::string& key, const std::string& value, size_t hash)
{
    keys.push_back(key);
    values.push_back(value);
    hashes.push_back(hash);
    // At most half full, so probing stays short; the size is a power of two.
    if (keys.size() * 2 > slots.size()) {
        // The first entry makes 16 slots, the ninth makes 32 (18 > 16). The new entry is already
        // in the lists, so Rebuild places it too.
        Rebuild(std::max<size_t>(16, slots.size() * 2));
        return;
    }
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    while (slots[i].entry >= 0)
        i = (i + 1) & mask;
    slots[i] = Slot{hash, static_cast<int>(keys.size() - 1)};
}

// Later entries move down by one, so their slots would name the wrong entry, and a slot merely
// freed would cut the probe chains running over it. The whole index is therefore built again.
void CIniModel::Section::Erase(int entry)
{
    keys.erase(keys.begin() + entry);
    values.erase(values.begin() + entry);
    hashes.erase(hashes.begin() + entry);
    Rebuild(slots.size());
}

std::vector<std::pair<std::string, std::string>> CIniModel::RawEntries(int sectionIndex) const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (sectionIndex < 0 || static_cast<size_t>(sectionIndex) >= m_arrSections.size())
        return out;
    const Section& sec = m_arrSections[static_cast<size_t>(sectionIndex)];
    for (size_t i = 0; i < sec.keys.size(); ++i)
        out.emplace_back(sec.keys[i], sec.values[i]);
    return out;
}

// A missing entry and an empty value both give "".
std::string CIniModel::GetValue(const std::string& section, const std::string& key)
{
    int s = FindSection(section);
    int k = FindKey(s, key);
    if (k < 0)
        return std::string();
    const std::string& value = m_arrSections[static_cast<size_t>(s)].values[static_cast<size_t>(k)];
    return value.find('%') != std::string::npos ? ExpandValue(value) : value;
}

// -1 stands for missing or empty, while text without leading digits gives 0.
int CIniModel::GetInt(const std::string& section, const std::string& key)
{
    std::string value = GetValue(section, key);
    return value.empty() ? -1 : AtoiValue(value);
}

// Appends to the list without clearing it; a missing section leaves it unchanged.
void CIniModel::GetSection(const std::string& section, std::vector<std::string>& list)
{
    int s = FindSection(section);
    if (s < 0)
        return;
    // Copied first: expansion may call out of the model.
    const Section sec = m_arrSections[static_cast<size_t>(s)];
    for (size_t i = 0; i < sec.keys.size(); ++i) {
        // Key and value are expanded as one text, so references in the key are replaced as well.
        std::string entry = sec.keys[i] + "=" + sec.values[i];
        if (entry.find('%') != std::string::npos)
            entry = ExpandValue(entry);
        list.push_back(entry);
    }
}

// create matters only for a new section or key; an existing value is replaced either way and keeps
// its place in the order. The warning comes even when both values are equal.
bool CIniModel::SetValue(const std::string& section, const std::string& key,
                         const std::string& value, bool create)
{
    int s = FindSection(section);
    if (s < 0) {
        if (!create)
            return false;
        s = static_cast<int>(m_arrSectionNames.size());
        m_arrSectionNames.push_back(section);
        m_arrSections.emplace_back();
        m_sectionIndex.emplace(section, s);
    }
    Section& sec = m_arrSections[static_cast<size_t>(s)];
    const size_t hash = std::hash<std::string>()(key);
    int k = sec.Find(key, hash);
    if (k < 0) {
        if (!create)
            return false;
        sec.Add(key, value, hash);
        return true;
    }
    if (!m_bSilentDuplicates) {
        // Copied: the warning waits for the user before the value changes.
        std::string oldValue = sec.values[static_cast<size_t>(k)];
        m_host.WarnDuplicate(DuplicateEntryMessage(m_strFileName, section, key, oldValue, value));
    }
    // Reached by its numbers again, since a reference into m_arrSections would not survive a
    // section being added during the warning.
    m_arrSections[static_cast<size_t>(s)].values[static_cast<size_t>(k)] = value;
    return true;
}

// The section itself stays, even when empty, so the numbers in m_sectionIndex remain right.
bool CIniModel::DeleteValue(const std::string& section, const std::string& key)
{
    int s = FindSection(section);
    int k = FindKey(s, key);
    if (k < 0)
        return false;
    m_arrSections[static_cast<size_t>(s)].Erase(k);
    return true;
}

// The system expands what it knows first; the loop then handles the references left over, through
// the host's GetEnvironmentValue.
std::string CIniModel::ExpandValue(const std::string& textIn)
{
    std::string text = textIn;
    if (text.find('%') != std::string::npos)
        text = m_host.ExpandProcessEnvironment(text);

    // Each round replaces the first pair of percent signs and searches again from the start, so
    // references inside an inserted value are expanded too. A single '%', as in "50%", ends the
    // loop and stays. A name without a value comes back as itself: "%FOO%" becomes "FOO".
    for (int substitutions = 0; substitutions < kMaxSubstitutions; ++substitutions) {
        std::string::size_type first = text.find('%');
        if (first == std::string::npos)
            break;
        std::string::size_type second = text.find('%', first + 1);
        if (second == std::string::npos)
            break;
        // Tested before the substitution, so the result may exceed the limit by what the last one
        // added.
        if (text.size() > kMaxExpandedLength)
            break;
        std::string name = text.substr(first + 1, second - first - 1);
        std::string v = m_host.GetEnvironmentValue(name);
        // Quotes are dropped only when the bare text is an existing path; other quoted values keep
        // them.
        if (v.find('"') != std::string::npos) {
            std::string bare = WithoutQuotes(v);
            if (m_host.IsExistingPath(bare))
                v = bare;
        }
        // An existing path with blanks is replaced by its 8.3 form, or stays long when the system
        // gives none.
        if (v.find(' ') != std::string::npos && m_host.IsExistingPath(v)) {
            std::string shortPath = m_host.GetShortPath(v);
            if (!shortPath.empty())
                v = shortPath;
        }
        text = text.substr(0, first) + v + text.substr(second + 1);
    }
    return text;
}
