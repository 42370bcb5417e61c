// The texts the setup and the one-file starter show a person, as data: a
// stable identifier each, the built-in English and German, the placeholders
// each may name, and the medium's own words from [Messages] and
// [Messages.TAG]. Texts here are UTF-8; the shells convert at the edge.
// Portable: no Windows headers. Debug boxes are not here: they speak to the
// media builder, in English.
#pragma once

#include "config/AnsiPath.h"

#include <string>
#include <utility>
#include <vector>

class CIniModel;

enum class MessageId : unsigned char {
    NoJava,
    NoJavaTitle,
    JavaTooOld,
    JavaTooOldOrHigher,
    IncompleteMedium,
    IncompleteMediumTitle,
    NoInstallerNoJar,
    NoInstallerNoMatch,
    NoInstallerNoFile,
    NoInstallerTitle,
    WrongWindows,
    WrongWindowsTitle,
    UnsupportedWindows,
    UnsupportedWindowsTitle,
    DirectXQuestion,
    DirectXTitle,
    CRuntimeQuestion,
    CRuntimeTitle,
    IeRequired,
    IeRequiredTitle,
    DuplicateEntry,
    DuplicateEntryTitle,
    CannotRunFromFolder,
    CannotRunFromFolderTitle,
    CannotUseFolder,
    CannotUseFolderTitle,
    ErrorTitle,
    ProgressInitializing,
    ProgressInstallingJre,
    HelpTitle,
    HelpHeading,
    HelpUnknownOption,
    HelpText,
    HelpExtractOption,
    AboutMenu,
    AboutTitle,
    AboutName,
    AboutCopyright,
    WinsockTitle,
    WinsockText,
    WinsockLink,
    WinsockContinue,
    WinsockCancel,
    StarterTitle,
    StarterDamaged,
    StarterFileExists,
    StarterCannotMakeFolder,
    StarterCannotWrite,
    StarterNoTempFolder,
    StarterNoSpace,
    StarterCannotMakeOwnFolder,
    StarterNotStarted,
    StarterExtractNeedsFolder,
    StarterProgress,
    StarterLinkInFolder,
    Count
};

struct MessageEntry {
    const char* name;          // the identifier in [Messages]
    const char* english;
    const char* german;        // UTF-8
    const char* placeholders;  // the names it may use, blank-separated
    const char* required;      // those a text must keep to make sense
};

const MessageEntry& MessageOf(MessageId id);
// The identifier named (ASCII case ignored); false when there is none.
bool FindMessageId(const std::string& name, MessageId& id);
// The identifier closest to a misspelt name; "" when none is close.
std::string NearestMessageName(const std::string& name);

// A text turned from one encoding into another.
using TextConversion = std::string (*)(const std::string&);

// Named values for a text's placeholders.
using MessageArgs = std::vector<std::pair<const char*, std::string>>;

// A message to show: which, and the values it names.
struct Message {
    MessageId id;
    MessageArgs args;
};

// {name} becomes the value of that name, {{ a brace; anything else ({other},
// a lone brace, %s) stays as it stands. Values are not read again.
std::string FillPlaceholders(const std::string& text, const MessageArgs& args);
// The English text of a message, filled: what the setup has always shown.
std::string EnglishText(const Message& message);
// The placeholder names a text uses, in order ({{ is none).
std::vector<std::string> PlaceholdersIn(const std::string& text);

// UTF-8 and UTF-16 (the wide calls' form) both ways, without the system:
// Windows 95 converts no UTF-8. Malformed UTF-8 gives false.
bool WideFromUtf8(const std::string& utf8, WideText& wide);
std::string Utf8FromWide(const WideText& wide);

// A language tag: a language subtag of 2 or 3 letters, optionally "-" and a
// region of 2 letters or 3 digits; case ignored. The canonical form is
// "de", "pt-BR"; false when malformed ("" included).
bool CanonicalLanguageTag(const std::string& text, std::string& tag);
// The primary language of a canonical tag ("pt" of "pt-BR").
std::string PrimaryLanguage(const std::string& tag);
// The tag of a Windows language identifier (0x0407 "de-DE", 0x0011 "ja");
// "" for one not in the table.
std::string LanguageTagOfLangId(unsigned langId);

// A medium's own texts: [Messages] for every language, [Messages.TAG] for
// one. toUtf8 turns a value of the file into UTF-8 (the identity for a file
// read as UTF-8).
class CMediumMessages {
public:
    void Read(const CIniModel& ini, TextConversion toUtf8);
    // A text for all languages (tag "") or one (canonical tag).
    void Add(const std::string& tag, MessageId id, const std::string& text);

    bool Any() const { return !m_texts.empty(); }
    // The tags the medium gives at least one text for, canonical.
    std::vector<std::string> Languages() const;

    // The language texts are shown in: setting is Language= (or -lang), uiTag
    // the user's interface language. "" for English as the setup always
    // spoke; otherwise a canonical tag, "en" when nothing matches. unknown
    // is set when the setting named a language neither built in nor given.
    std::string Choose(const std::string& setting, const std::string& uiTag, bool* unknown) const;

    // The text of a message in a language ("" or a canonical tag), UTF-8,
    // placeholders not filled: [Messages.TAG], [Messages], the built-in
    // language of the same tag (or its primary language), else English.
    std::string Text(MessageId id, const std::string& language) const;

private:
    struct Entry {
        std::string tag;
        MessageId id;
        std::string text;
    };
    const std::string* Find(const std::string& tag, MessageId id) const;
    std::vector<Entry> m_texts;
};

// For a packer or a starter: the text of a message as a medium's INI and a
// language setting make it, placeholders filled (UTF-8).
std::string ResolveMessage(const CIniModel& ini, bool iniIsUtf8,
                           TextConversion ansiToUtf8,
                           const std::string& languageSetting, const std::string& uiTag,
                           MessageId id, const MessageArgs& args);

// An INI file's bytes that begin with the UTF-8 byte-order mark: the mark
// is dropped, and every line outside the message sections is turned into the
// ANSI code page by toAnsi (settings, paths and Java's values keep their
// rules); the message sections stay UTF-8. False (bytes untouched) without a
// mark.
bool TakeUtf8Ini(std::string& bytes, TextConversion toAnsi);

// A section name is a message section: "Messages" or "Messages.<anything>".
// tag receives what follows the dot ("" for [Messages]).
bool IsMessageSection(const std::string& section, std::string* tag = nullptr);
