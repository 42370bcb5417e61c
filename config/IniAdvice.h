// What a reader of a medium is told about the parts of an INI file that the
// setup does not read: sections and keys it does not know, with the name it
// probably meant. The medium checker and the setup's own log say the same.
// Portable: no Windows headers.
#pragma once

#include <string>
#include <vector>

class CIniModel;

// "section \"Jvm\" is not recognised; section names are case-sensitive: did
// you mean \"JVM\"? setup.exe reads none of the keys under it"; empty for a
// section the setup reads.
std::string UnknownSectionText(const std::string& name);

// The same for a key of a section of keys ("it belongs to [JVM]", "did you
// mean ..."); empty for a key the setup reads, or a section without keys.
std::string UnknownKeyText(const std::string& section, const std::string& key);

// The text of the entries before the first section header.
extern const char kEntriesBeforeHeaderText[];

// Every section and key of a file that the setup passes over, in the
// file's order: the entries before the first header once, each unknown
// section once, each unknown key of a known section. Keys of list sections
// are the entries themselves and count as known.
std::vector<std::string> UnreadEntryTexts(const CIniModel& ini);
