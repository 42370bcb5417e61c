/*
 * Checks how the setup chooses, fills and converts its message texts. A text starts in the
 * built-in catalog or in a [Messages] section of the ini text, a language is chosen, the lookup
 * finds the wording, and the {name} placeholders are filled in. The tests take these steps singly,
 * then together through ResolveMessage. Ini text is parsed by CIniModel on top of QuietHost and
 * then read into CMediumMessages. Further tests cover the UTF-8 conversions and hold the catalog's
 * English against texts written out elsewhere. The tests share no state, so they can run in any
 * order.
 */
#include "config/Messages.h"

#include "config/AnsiPath.h"
#include "config/IniModel.h"
#include "java/JavaRules.h"
#include "pack/StarterRules.h"
#include "pack/StarterTexts.h"
#include "ui/HelpText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gives fixed answers, so results do not depend on the machine that runs the tests: environment
// references stay unexpanded, a variable's value is its own name, and no path exists.
class QuietHost : public IIniHost {
public:
    std::string ExpandProcessEnvironment(const std::string& text) override { return text; }
    std::string GetEnvironmentValue(const std::string& name) override { return name; }
    bool IsExistingPath(const std::string&) override { return false; }
    std::string GetShortPath(const std::string&) override { return std::string(); }
    void WarnDuplicate(const std::string&) override {}
};

// A Latin-1 stand-in for the ANSI code page: enough to tell converted lines
// from untouched ones.
std::string Latin1OfUtf8(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte 0xC3 covers U+00C0 to U+00FF, so the low six bits of the next byte plus
        // 0xC0 give the Latin-1 byte: C3 A9 becomes 0x29 | 0xC0 = 0xE9. A 0xC3 that ends the text
        // has no next byte and falls through to '?'.
        if (c == 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>((static_cast<unsigned char>(utf8[++i]) & 0x3F) | 0xC0);
        } else if (c >= 0x80) {
            // One '?' stands for the whole character: the loop below skips its continuation bytes
            // (10xxxxxx), so the euro sign E2 82 AC gives one mark and not three.
            out += '?';
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The host and the model are gone when this returns, so what Read stores must not refer back to
// them.
CMediumMessages MessagesOf(const std::string& iniText)
{
    QuietHost host;
    CIniModel ini("setup.ini", host);
    ini.ReadText(iniText);
    CMediumMessages messages;
    // With nullptr the message bytes are kept as they stand in the text; the Japanese row of the
    // lookup test depends on that.
    messages.Read(ini, nullptr);
    return messages;
}

}  // namespace

// Walks the whole catalog by number, so a new message is checked as soon as its identifier stands
// before Count.
TEST(MessageCatalog, IdentifiersAreUniqueAndEveryTextUsesOnlyItsPlaceholders)
{
    std::set<std::string> names;
    for (size_t i = 0; i < static_cast<size_t>(MessageId::Count); ++i) {
        const MessageEntry& m = MessageOf(static_cast<MessageId>(i));
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        MessageId found;
        // Stops the test on failure, because found has no value to compare unless the lookup
        // succeeded.
        ASSERT_TRUE(FindMessageId(m.name, found)) << m.name;
        EXPECT_EQ(i, static_cast<size_t>(found));
        // The list is padded with spaces so that a search for " name " matches whole names:
        // without them "old" would be found inside "folder".
        const std::string allowed = std::string(" ") + m.placeholders + " ";
        // German keeps exactly the placeholders English has, and every
        // required one.
        std::multiset<std::string> english, german;
        for (const std::string& p : PlaceholdersIn(m.english)) {
            EXPECT_NE(std::string::npos, allowed.find(" " + p + " ")) << m.name << ": " << p;
            english.insert(p);
        }
        for (const std::string& p : PlaceholdersIn(m.german))
            german.insert(p);
        // Compared as sets, so the translation may repeat a placeholder more or less often than
        // the English does, but may neither drop nor add one.
        EXPECT_EQ(std::set<std::string>(english.begin(), english.end()),
                  std::set<std::string>(german.begin(), german.end()))
            << m.name;
        const std::string required = m.required;
        // Cuts the space-separated list into names. For "a b" the first pass takes [0, 1) and the
        // second [2, 3); after the last name a lies beyond the end and the loop stops. Checking
        // the English is enough, since the German was just found to have the same names.
        for (size_t a = 0; a < required.size();) {
            size_t b = required.find(' ', a);
            if (b == std::string::npos)
                b = required.size();
            EXPECT_GT(english.count(required.substr(a, b - a)), 0u) << m.name;
            a = b + 1;
        }
    }
    // These two wordings are pinned letter by letter, so editing them in the catalog must be
    // matched here.
    EXPECT_STREQ("Unable to detect any Java(TM) Virtual Machine. Setup will exit.",
                 MessageOf(MessageId::NoJava).english);
    EXPECT_STREQ("Java(TM) Virtual Machine not found", MessageOf(MessageId::NoJavaTitle).english);
}

TEST(MessageCatalog, NamesAreFoundInAnyCaseAndMisspellingsSuggestTheClosest)
{
    MessageId id;
    EXPECT_TRUE(FindMessageId("nojava", id));
    EXPECT_EQ(MessageId::NoJava, id);
    // The lookup ignores case but does not guess: a name one letter short is refused, and only
    // NearestMessageName below offers the close match.
    EXPECT_FALSE(FindMessageId("NoJav", id));
    EXPECT_FALSE(FindMessageId("", id));
    const struct {
        const char* typed;
        const char* suggestion;
    } rows[] = {
        {"NoJav", "NoJava"},
        {"NoJavaTitel", "NoJavaTitle"},
        {"wrongwindow", "WrongWindows"},
        {"StarterDamage", "StarterDamaged"},
        {"Completely different", ""},
        {"", ""},
    };
    // A name too far from the catalog's, or an empty one, gets an empty suggestion rather than the
    // least bad match.
    for (const auto& r : rows)
        EXPECT_EQ(r.suggestion, NearestMessageName(r.typed)) << r.typed;
}

TEST(FillPlaceholders, ByNameOnlyBracesDoubledAndTheRestAsItStands)
{
    // "empty" is known with an empty value, which must vanish from the text, whereas a name
    // missing from this list leaves its braces and all in place.
    const MessageArgs args = {{"product", "Demo"}, {"windows", "Windows 98"}, {"empty", ""}};
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"{product} on {windows}", "Demo on Windows 98"},
        {"{product}{product}", "DemoDemo"},
        {"[{empty}]", "[]"},
        {"{{product}}", "{product}}"},
        {"{{{product}", "{Demo"},
        {"{unknown} stays", "{unknown} stays"},
        {"{Product} is case-sensitive", "{Product} is case-sensitive"},
        {"%s and %d stay, 100%", "%s and %d stay, 100%"},
        {"a lone { brace", "a lone { brace"},
        {"open at the end {", "open at the end {"},
        {"{product", "{product"},
        {"}", "}"},
        {"", ""},
    };
    // Only opening braces are doubled. In "{{product}}" the first two give one "{" and the rest is
    // plain text, so both closing braces remain. In "{{{product}" the first two give "{" and the
    // third opens a real placeholder, hence "{Demo".
    for (const auto& r : rows)
        EXPECT_EQ(r.shown, FillPlaceholders(r.text, args)) << r.text;
    // A value is not read again: its braces are its own.
    EXPECT_EQ("x {windows} y", FillPlaceholders("x {product} y", {{"product", "{windows}"}}));
}

TEST(FillPlaceholders, PlaceholdersInListsNamesOnly)
{
    // Names come in text order with repeats kept. "{{x}" is an escaped brace, and a space, a
    // hyphen or nothing between the braces makes no name. The outer parentheses keep the macro
    // from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"a", "b_2", "a"}),
              PlaceholdersIn("{a} {{x} {b_2} { c} {} {a} {bad-name} %s"));
}

TEST(LanguageTag, CanonicalFormsAndMalformedTags)
{
    // A tag is two or three letters, optionally followed by "-" or "_" and a region of two letters
    // or three digits. "auto" has four letters and is therefore malformed, so the setting of that
    // name cannot be mistaken for a language.
    const struct {
        const char* text;
        const char* tag;  // nullptr: malformed
    } rows[] = {
        {"de", "de"},         {"DE", "de"},       {"pt-br", "pt-BR"}, {"PT_BR", "pt-BR"},
        {"es-419", "es-419"}, {"fil", "fil"},     {"de-CH", "de-CH"}, {"", nullptr},
        {"d", nullptr},       {"deut", nullptr},  {"de-", nullptr},   {"de-C", nullptr},
        {"de-CHE", nullptr},  {"de-12", nullptr}, {"de CH", nullptr}, {"de-CH-x", nullptr},
        {"1de", nullptr},     {"auto", nullptr},
    };
    for (const auto& r : rows) {
        // The preset value shows that a malformed tag leaves the output untouched.
        std::string tag = "unchanged";
        EXPECT_EQ(r.tag != nullptr, CanonicalLanguageTag(r.text, tag)) << r.text;
        EXPECT_EQ(r.tag ? r.tag : "unchanged", tag) << r.text;
    }
    EXPECT_EQ("pt", PrimaryLanguage("pt-BR"));
    EXPECT_EQ("de", PrimaryLanguage("de"));
}

TEST(LanguageTag, OfWindowsLanguageIdentifiers)
{
    // The low ten bits hold the language and the bits above them the region: 0x0807 is language
    // 0x07 with region 2, "de-CH". 0x4407 has the same language with region 0x11, which has no tag
    // here, so the bare "de" is left. An unknown language gives an empty tag.
    const struct {
        unsigned id;
        const char* tag;
    } rows[] = {
        {0x0407, "de-DE"}, {0x0807, "de-CH"}, {0x0409, "en-US"}, {0x0411, "ja-JP"},
        {0x0416, "pt-BR"}, {0x040C, "fr-FR"}, {0x0007, "de"},    {0x4407, "de"},
        {0x0000, ""},      {0x03FF, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.tag, LanguageTagOfLangId(r.id)) << std::hex << r.id;
}

TEST(MediumMessages, TheLanguageChosen)
{
    const CMediumMessages none = MessagesOf("");
    // The section name is written "pt-br", yet the rows below expect "pt-BR": tags are brought to
    // their canonical form when read.
    const CMediumMessages french = MessagesOf("[Messages.fr]\nNoJava=Pas de Java\n"
                                              "[Messages.pt-br]\nNoJava=Sem Java\n"
                                              "[Messages.de-CH]\nNoJava=Kein Java (CH)\n");
    // An exact tag is tried before its language alone. With "auto" on "de-DE" the result is the
    // built-in "de" and not the medium's "de-CH", while "pt" does reach "pt-BR", as nothing nearer
    // exists.
    const struct {
        const CMediumMessages* medium;
        const char* setting;
        const char* ui;
        const char* chosen;
        bool unknown;
    } rows[] = {
        {&none, "", "de-DE", "", false},          // not asked: as the setup always spoke
        {&none, "  ", "de-DE", "", false},
        {&none, "auto", "de-DE", "de", false},    // by the primary language
        {&none, "AUTO", "de-AT", "de", false},
        {&none, "auto", "ja-JP", "en", false},    // nothing for it: English
        {&none, "auto", "", "en", false},
        {&none, "de", "en-US", "de", false},
        {&none, "En", "de-DE", "en", false},
        {&none, "fr", "de-DE", "de", true},       // unknown: as auto, told
        {&none, "fr", "ja-JP", "en", true},
        {&none, "xx-", "de-DE", "de", true},      // malformed: the same
        {&french, "fr", "de-DE", "fr", false},
        {&french, "FR-be", "de-DE", "fr", false}, // a region falls back to its language
        {&french, "pt-BR", "en-US", "pt-BR", false},
        {&french, "pt", "en-US", "pt-BR", false},
        {&french, "auto", "pt-BR", "pt-BR", false},
        {&french, "auto", "de-CH", "de-CH", false},  // exact before primary
        {&french, "auto", "de-DE", "de", false},
        {&french, "auto", "fr-CA", "fr", false},
        {&french, " de-ch ", "fr-FR", "de-CH", false},
    };
    for (const auto& r : rows) {
        // Starts as the opposite of the expected answer, so a call that forgets to set the flag
        // fails in either case.
        bool unknown = !r.unknown;
        EXPECT_EQ(r.chosen, r.medium->Choose(r.setting, r.ui, &unknown))
            << r.setting << " / " << r.ui;
        EXPECT_EQ(r.unknown, unknown) << r.setting << " / " << r.ui;
    }
}

TEST(MediumMessages, LookupOrderOwnLanguageThenAllThenBuiltInThenEnglish)
{
    // Each section fills a different step of the lookup: [Messages] has only the title, the French
    // one spells a key in capitals and adds an unknown one, and [Messages.x] has a malformed tag.
    const CMediumMessages medium = MessagesOf("[Messages]\n"
                                              "NoJavaTitle=No Java\n"
                                              "[Messages.fr]\n"
                                              "NoJava=Aucune machine virtuelle Java.\n"
                                              "NOJAVATITLE=Java introuvable\n"
                                              "Unknown=ignored\n"
                                              "[Messages.de-CH]\n"
                                              "NoJava=Kein Java gefunden.\n"
                                              "[Messages.x]\n"
                                              "NoJava=malformed tag, never shown\n"
                                              "[Messages.ja]\n"
                                              "NoJava=\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\x90\n");
    const std::string deNoJava = MessageOf(MessageId::NoJava).german;
    const std::string enNoJava = MessageOf(MessageId::NoJava).english;
    // French has no WrongWindowsTitle, [Messages] has none and there is no built-in French, so
    // English is shown. For "de-CH" the same gap is filled by the built-in German, reached through
    // the primary language.
    const struct {
        const char* language;
        MessageId id;
        std::string text;
    } rows[] = {
        {"fr", MessageId::NoJava, "Aucune machine virtuelle Java."},
        {"fr", MessageId::NoJavaTitle, "Java introuvable"},
        {"fr", MessageId::WrongWindowsTitle, "Wrong Windows Version"},
        {"de-CH", MessageId::NoJava, "Kein Java gefunden."},
        {"de-CH", MessageId::NoJavaTitle, "No Java"},  // [Messages] before the built-in
        {"de-CH", MessageId::WrongWindowsTitle, "Falsche Windows-Version"},
        {"de", MessageId::NoJava, deNoJava},
        {"en", MessageId::NoJava, enNoJava},
        {"", MessageId::NoJava, enNoJava},
        {"", MessageId::NoJavaTitle, "No Java"},
        {"ja", MessageId::NoJava, "\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\x90"},
        {"ja", MessageId::StarterDamaged, MessageOf(MessageId::StarterDamaged).english},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.text, medium.Text(r.id, r.language))
            << r.language << " " << MessageOf(r.id).name;
    // Languages come in file order; the malformed "x" is left out, and so is [Messages], which
    // belongs to no language.
    EXPECT_EQ((std::vector<std::string>{"fr", "de-CH", "ja"}), medium.Languages());
    // A section whose keys are all unknown counts as no messages at all.
    EXPECT_FALSE(MessagesOf("[Messages.fr]\nNotAMessage=x\n").Any());
}

TEST(MediumMessages, ResolvedForAPackerWithTheFilesEncoding)
{
    QuietHost host;
    CIniModel ini("setup.ini", host);
    ini.ReadText("[Setup]\nLanguage=auto\n[Messages.de]\nStarterNoSpace=In {folder} fehlen "
                 "{megabytes} MB \xE4.\n");
    // Turns each byte from 0x80 up into two: 0xE4 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
    const auto latin1ToUtf8 = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x80) {
                out += c;
            } else {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    };
    const MessageArgs args = {{"folder", "C:\\Temp"}, {"megabytes", "12"}};
    // The file's 0xE4 must arrive as C3 A4, so the converter has to be applied to text taken from
    // the ini.
    EXPECT_EQ("In C:\\Temp fehlen 12 MB \xC3\xA4.",
              ResolveMessage(ini, false, latin1ToUtf8, "auto", "de-AT", MessageId::StarterNoSpace,
                             args));
    // The setting passed in decides, not the key in the file: the ini says "auto", but an empty
    // setting still gives the built-in English.
    EXPECT_EQ("There is not enough free space for the setup files in C:\\Temp. Free 12 MB and "
              "start the setup again.",
              ResolveMessage(ini, false, latin1ToUtf8, "", "de-AT", MessageId::StarterNoSpace,
                             args));
    // Built-in text is UTF-8 already and must not pass through the converter, which would turn C3
    // A4 into four bytes. The literal is split after \xA4 because the "d" that follows would be
    // read as another hex digit.
    EXPECT_EQ("Die Setup-Datei ist besch\xC3\xA4" "digt oder unvollst\xC3\xA4ndig. Bitte laden Sie "
              "sie erneut herunter.",
              ResolveMessage(ini, false, latin1ToUtf8, "de", "", MessageId::StarterDamaged, {}));
}

TEST(Utf8Ini, TheMarkMakesSettingsAnsiAndKeepsMessagesUtf8)
{
    // [JVM] follows the messages to show that conversion resumes after them, and the mixed line
    // ends must survive. The euro sign would become '?' if the message line were converted by
    // mistake.
    const std::string withMark = "\xEF\xBB\xBF[Setup]\r\nName=Caf\xC3\xA9\r\n"
                                 "[Messages.fr]\r\nNoJava=Caf\xC3\xA9 \xE2\x82\xAC\r\n"
                                 "[JVM]\nPath=.\\j\xC3\xA9\n";
    // TakeUtf8Ini works in place, so it is given a copy. It returns true when the mark was there
    // and has been removed.
    std::string bytes = withMark;
    ASSERT_TRUE(TakeUtf8Ini(bytes, Latin1OfUtf8));
    EXPECT_EQ("[Setup]\r\nName=Caf\xE9\r\n[Messages.fr]\r\nNoJava=Caf\xC3\xA9 \xE2\x82\xAC\r\n"
              "[JVM]\nPath=.\\j\xE9\n",
              bytes);

    QuietHost host;
    CIniModel ini("setup.ini", host);
    ini.ReadText(bytes);
    EXPECT_EQ("Caf\xE9", ini.GetValue("Setup", "Name"));
    CMediumMessages messages;
    messages.Read(ini, nullptr);
    EXPECT_EQ("Caf\xC3\xA9 \xE2\x82\xAC", messages.Text(MessageId::NoJava, "fr"));

    // Without the mark nothing changes: the file is in the ANSI code page.
    const std::string plain = "[Setup]\nName=Caf\xE9\n";
    std::string same = plain;
    EXPECT_FALSE(TakeUtf8Ini(same, Latin1OfUtf8));
    EXPECT_EQ(plain, same);
    // The mark alone is a valid, empty file; two of its three bytes are not a mark.
    std::string onlyMark = "\xEF\xBB\xBF";
    EXPECT_TRUE(TakeUtf8Ini(onlyMark, Latin1OfUtf8));
    EXPECT_EQ("", onlyMark);
    std::string shortText = "\xEF\xBB";
    EXPECT_FALSE(TakeUtf8Ini(shortText, Latin1OfUtf8));
}

TEST(Utf8Text, BothWaysAndMalformedInput)
{
    const struct {
        const char* utf8;
        // Characters beyond U+FFFF take two units: U+1F600 less 0x10000 is 0xF600, whose upper ten
        // bits give 0xD83D and lower ten 0xDE00.
        std::vector<unsigned> units;  // UTF-16
    } rows[] = {
        {"", {}},
        {"A", {0x41}},
        {"\xC3\xA4", {0xE4}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xE6\x97\xA5\xE6\x9C\xAC", {0x65E5, 0x672C}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    };
    for (const auto& r : rows) {
        WideText wide;
        ASSERT_TRUE(WideFromUtf8(r.utf8, wide)) << r.utf8;
        std::vector<unsigned> units;
        for (wchar_t c : wide)
            units.push_back(static_cast<unsigned>(c));
        EXPECT_EQ(r.units, units) << r.utf8;
        EXPECT_EQ(r.utf8, Utf8FromWide(wide));
    }
    // In order: a lead byte alone, two sequences cut short, two overlong forms, an encoded
    // surrogate, a value above U+10FFFF, a stray continuation byte, and a byte that UTF-8 never
    // uses. One bad sequence fails the whole text, even after a good "a".
    const char* malformed[] = {"\xE4", "a\xC3", "\xE2\x82", "\xC0\x80", "\xE0\x80\x80",
                               "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"};
    for (const char* m : malformed) {
        WideText wide;
        EXPECT_FALSE(WideFromUtf8(m, wide)) << m;
    }
}

// Texts still written where they are shown (before the catalog could be
// reached, or in the starter's own code) must read as the catalog's English.
TEST(MessageCatalog, TheEnglishIsTheTextShownWhereItIsWrittenOut)
{
    const auto widen = [](const char* text) {
        WideText wide;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // lambda that returns one.
        EXPECT_TRUE(WideFromUtf8(text, wide)) << text;
        return wide;
    };
    EXPECT_EQ(DuplicateEntryMessage("C:\\m\\setup.ini", "Setup", "Name", "a", "b"),
              EnglishText({MessageId::DuplicateEntry,
                           {{"file", "C:\\m\\setup.ini"},
                            {"section", "Setup"},
                            {"key", "Name"},
                            {"old", "a"},
                            {"new", "b"}}}));
    EXPECT_STREQ(kHelpText, MessageOf(MessageId::HelpText).english);
    // The option's paragraph is a message of its own, and HelpTextWith must join the two into the
    // same text that HelpText(true) gives.
    EXPECT_EQ(HelpText(true), HelpTextWith(MessageOf(MessageId::HelpText).english,
                                           MessageOf(MessageId::HelpExtractOption).english));
    EXPECT_EQ("Installer for Demo 2.1", EnglishText({MessageId::HelpTitle,
                                                     {{"product", "Demo"}, {"version", "2.1"}}}));
    EXPECT_EQ(HelpHeading("/S"), EnglishText({MessageId::HelpUnknownOption, {{"option", "/S"}}}));
    EXPECT_STREQ(kIncompleteMediumCaption, MessageOf(MessageId::IncompleteMediumTitle).english);
    EXPECT_TRUE(WideText(kCannotRunFromFolderCaption) ==
                widen(MessageOf(MessageId::CannotRunFromFolderTitle).english));
    EXPECT_TRUE(WideText(kCannotUseFolderCaption) ==
                widen(MessageOf(MessageId::CannotUseFolderTitle).english));
    EXPECT_TRUE(CannotRunFromFolderText(L"C:\\x") ==
                widen(EnglishText({MessageId::CannotRunFromFolder, {{"folder", "C:\\x"}}}).c_str()));
    EXPECT_TRUE(CannotUseFolderText(L"C:\\x") ==
                widen(EnglishText({MessageId::CannotUseFolder, {{"folder", "C:\\x"}}}).c_str()));
    // Matches the two enumerations by position, starting with StarterTitle at 0. The starter's
    // messages must therefore stay together in MessageId and in the order of StarterText; one
    // inserted in only one of them shifts all that follow.
    for (size_t i = 0; i < static_cast<size_t>(StarterText::Count); ++i)
        EXPECT_STREQ(StarterEnglish(static_cast<StarterText>(i)),
                     MessageOf(static_cast<MessageId>(static_cast<size_t>(MessageId::StarterTitle) + i))
                         .english);
}
