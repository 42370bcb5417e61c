// The INI schema: every section and key the setup reads, its type, its
// default and the setting it fills. This is the one place where keys are
// declared: the setup reads its files through it and the medium checker
// knows the keys from it. Portable: no Windows headers.
#pragma once

#include "config/Settings.h"

#include <cstddef>
#include <functional>
#include <string>

class CIniModel;

enum class IniType {
    String,   // the value as it stands ("" when missing)
    Flag,     // on when the value reads as an integer above 0
    Integer,  // the value as atoi reads it; -1 when empty or missing
    Debug,    // an integer: 2 is debug mode, 1 the debug log, anything else neither
};

struct IniKey {
    const char* section;
    const char* key;
    IniType type;
    // The default as the text that gives it by the rules of the type. It
    // holds only when no file is read: a file without the key gives what
    // the empty text gives.
    const char* defaultText;
    std::string CSetupSettings::*text;
    bool CSetupSettings::*flag;
    int CSetupSettings::*number;
    // A file without the key, or with an empty value, keeps the value from
    // before (the default, or what an earlier file set).
    bool keepWhenEmpty;
};

// How the entries of a list section are kept.
enum class IniListUse {
    Replace,          // the list is emptied first; entries stay key=value
    Append,           // added after the entries of an earlier file
    CutAtLastEquals,  // emptied first; each entry cut before its last "="
    Candidates,       // not kept: each entry registers a Java virtual machine
};

struct IniList {
    const char* section;
    IniListUse use;
    std::vector<std::string> CSetupSettings::*list;
};

template <typename T>
struct IniTable {
    const T* first;
    size_t count;
    const T* begin() const { return first; }
    const T* end() const { return first + count; }
};

// The keys in the order the setup reads them.
IniTable<IniKey> IniKeys();
// The list sections in the order the setup reads them.
IniTable<IniList> IniLists();

// The key of that section and name (exact case); null when there is none.
const IniKey* FindIniKey(const std::string& section, const std::string& key);
// The list section of that name (exact case); null when there is none.
const IniList* FindIniList(const std::string& section);
// A section the setup reads: one with keys, or a list section.
bool IsIniSection(const std::string& section);

// Sets the setting of one key from its (expanded) value by the rules of its
// type; "" is what a missing key gives.
void ApplyIniValue(const IniKey& key, const std::string& value, CSetupSettings& settings);

// Every key of the table, each assigned whether the file has it or not.
void ReadIniValues(CIniModel& ini, CSetupSettings& settings);

// Every list section. Entries of the candidate section are handed to
// addCandidate (identifier, registry key), split at their last "=".
void ReadIniLists(CIniModel& ini, CSetupSettings& settings,
                  const std::function<void(const std::string&, const std::string&)>& addCandidate);

// The text before the last "=" of an entry, and the text after it (the whole
// entry and "" when it has none).
void SplitAtLastEquals(const std::string& entry, std::string& before, std::string& after);
