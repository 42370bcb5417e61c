// The starter's texts in the medium's languages. setup-pack resolves them
// from the catalog and the medium's [Messages] sections when the medium asks
// for a language or gives texts of its own, and writes them into the packed
// program as a resource; the starter chooses among them at run time as the
// setup chooses (Language= or -lang, the user's interface language for
// auto). Without the resource the starter speaks the English built in, as it
// always did. Portable.
#pragma once

#include <string>
#include <vector>

// In the catalog's order of the starter's identifiers (StarterTitle ...).
enum class StarterText {
    Title,
    Damaged,
    FileExists,           // {file}
    CannotMakeFolder,     // {folder}
    CannotWrite,          // {folder}
    NoTempFolder,
    NoSpace,              // {folder} {megabytes}
    CannotMakeOwnFolder,  // {folder}
    NotStarted,
    ExtractNeedsFolder,
    Progress,             // {percent}
    LinkInFolder,         // {folder} {file}
    Count
};

// The English the starter has always shown, as a template (ASCII).
const char* StarterEnglish(StarterText id);

// The resource: RT_RCDATA, this number, language neutral.
const unsigned kStarterTextsResource = 1;

// One language of the resource: its tag ("" for the setup's own English, with
// the medium's [Messages] over it), the Windows language it stands for (0
// when none), and its texts in StarterText order.
struct StarterLanguage {
    std::wstring tag;
    unsigned langId = 0;
    std::vector<std::wstring> texts;
};

class CMediumMessages;

// setup-pack's side: the starter's texts in every language the medium can
// show (the setup's own English with the medium's [Messages] first, then
// English, German and each language of the medium), resolved as the setup
// resolves its texts. None when the medium sets no Language and gives no
// texts: the starter then speaks as it always did.
std::vector<StarterLanguage> StarterLanguagesOf(const CMediumMessages& messages,
                                                const std::string& languageSetting);

// The resource's bytes (16-bit little-endian words): the number of
// languages, then each language's identifier, its tag and its texts, each
// ended by a zero word.
std::string StarterTextsBytes(const std::vector<StarterLanguage>& languages);

// The texts of the language the setting chooses among the resource's: the
// setting is -lang's or Language='s value ("" the first language, the
// setup's own; "auto" or a tag no language answers: the user's interface
// language uiLangId, matched exactly, then by its primary language, else
// "en"); a tag matches exactly, then by its primary language, then any
// language of that primary language, letter case aside. texts receives
// where each of its texts begins, in bytes from data: a zero-ended run of
// 16-bit words. False, texts untouched, for bytes that are no such resource.
bool ChooseStarterTexts(const unsigned char* data, size_t size, const std::string& setting,
                        unsigned uiLangId, size_t texts[]);

// The text that begins there, as ChooseStarterTexts found it.
std::wstring StarterTextAt(const unsigned char* data, size_t at);

// {name} replaced by its value (up to two names), {{ by a brace; anything
// else stays as it stands. Values are not read again.
std::wstring FillStarterText(const std::wstring& text, const wchar_t* name, const std::wstring& value,
                             const wchar_t* name2 = nullptr, const std::wstring& value2 = std::wstring());
