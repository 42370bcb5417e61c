// The INI file model without any system call: ordered sections of ordered
// key/value entries, the line rules of the reader, the writer's text and the
// expansion of %NAME% references. CIniFile (config/IniFile.h) adds the file,
// the registry and the environment to it.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the model needs from the system, and nothing more.
class IIniHost {
public:
    virtual ~IIniHost() = default;
    // The system's expansion of the text against the process environment:
    // known references replaced, unknown ones left as they are.
    virtual std::string ExpandProcessEnvironment(const std::string& text) = 0;
    // The current value of a variable; the name itself when none is found.
    virtual std::string GetEnvironmentValue(const std::string& name) = 0;
    // An existing directory, or a file that can be opened for reading.
    virtual bool IsExistingPath(const std::string& path) = 0;
    // The 8.3 form of an existing path; "" when the system gives none.
    virtual std::string GetShortPath(const std::string& path) = 0;
    // Shows the duplicate-entry warning and waits until it is answered.
    virtual void WarnDuplicate(const std::string& text) = 0;
};

class CIniModel {
public:
    explicit CIniModel(const std::string& fileName, IIniHost& host);
    virtual ~CIniModel() = default;
    CIniModel(const CIniModel&) = delete;
    CIniModel& operator=(const CIniModel&) = delete;

    // Adds the entries of a file's bytes (as read in binary) to the model,
    // with the rules of a text-mode line reader. Duplicates go to SetValue.
    void ReadText(const std::string& bytes);
    // The whole model as the file's bytes (lines end in CR LF).
    std::string WriteText() const;

    std::string GetValue(const std::string& section, const std::string& key);
    int GetInt(const std::string& section, const std::string& key);
    void GetSection(const std::string& section, std::vector<std::string>& list);
    bool SetValue(const std::string& section, const std::string& key, const std::string& value,
                  bool create);
    bool DeleteValue(const std::string& section, const std::string& key);
    std::string ExpandValue(const std::string& text);
    int FindSection(const std::string& name) const;
    int FindKey(int sectionIndex, const std::string& key) const;

    void SetSilentDuplicates(bool silent) { m_bSilentDuplicates = silent; }
    void SetHeaderForEmptySection(bool header) { m_bHeaderForEmptySection = header; }

    const std::string& FileName() const { return m_strFileName; }
    const std::vector<std::string>& SectionNames() const { return m_arrSectionNames; }
    // The entries of a section in order, values as stored (not expanded).
    std::vector<std::pair<std::string, std::string>> RawEntries(int sectionIndex) const;

    // The longest line the reader takes in one piece; the rest of a longer
    // line is read as the next line.
    static constexpr size_t kMaxLine = 2047;
    // Expansion of references that refer to themselves must end: after this
    // many substitutions, or once the text grew beyond kMaxExpandedLength,
    // the text is returned as it stands.
    static constexpr int kMaxSubstitutions = 1000;
    static constexpr size_t kMaxExpandedLength = 32767;

protected:
    std::string m_strFileName;
    bool m_bSilentDuplicates = false;
    bool m_bHeaderForEmptySection = true;

private:
    // The entries of one section, with an index beside the ordered lists so
    // a lookup does not scan them: open addressing over entry numbers, the
    // key's hash kept per entry.
    struct Section {
        std::vector<std::string> keys;
        std::vector<std::string> values;
        std::vector<size_t> hashes;
        struct Slot {
            size_t hash;
            int entry;  // -1: free
        };
        std::vector<Slot> slots;

        int Find(const std::string& key, size_t hash) const;
        void Add(const std::string& key, const std::string& value, size_t hash);
        void Erase(int entry);
        void Rebuild(size_t slotCount);
    };

    IIniHost& m_host;
    std::vector<std::string> m_arrSectionNames;
    std::vector<Section> m_arrSections;
    std::unordered_map<std::string, int> m_sectionIndex;
};

// The C library's atoi of a value: blanks skipped, optional sign, digits up
// to the first other byte; no digits give 0. Beyond the range of an int the
// result is clamped instead of overflowing.
int AtoiValue(const std::string& value);

// The text of the duplicate-entry warning.
std::string DuplicateEntryMessage(const std::string& fileName, const std::string& section,
                                  const std::string& key, const std::string& oldValue,
                                  const std::string& newValue);

// One line of a file as the reader classifies it.
struct IniLine {
    enum Kind { Skip, Header, Entry } kind = Skip;
    std::string name;   // section name of a header
    std::string key;
    std::string value;
};
IniLine ClassifyIniLine(const std::string& line);

// Hands each line of a file's bytes to onLine, as a text-mode reader with a
// 2048-byte buffer sees them: CR LF becomes LF, Ctrl+Z ends the file, lines
// longer than kMaxLine bytes are cut, a line ends at its first zero byte.
void ForEachIniLine(const std::string& bytes,
                    const std::function<void(const std::string&)>& onLine);

// Where a line of ForEachIniLine comes from in the file.
struct IniLinePlace {
    int number = 0;          // the file's line, from 1
    int piece = 0;           // 0, or 1, 2, ... for the rest of a line cut at kMaxLine
    bool cutAtZero = false;  // a zero byte ended the text before the line did
};
// The same walk, telling each line's place.
void ForEachIniLinePlace(
    const std::string& bytes,
    const std::function<void(const std::string&, const IniLinePlace&)>& onLine);
