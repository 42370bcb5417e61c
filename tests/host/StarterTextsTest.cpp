// The starter's texts in the medium's languages: what setup-pack writes, and
// the starter's choice among them, which must be the setup's own choice for
// every setting and interface language.
#include "config/Messages.h"
#include "pack/StarterTexts.h"

#include <gtest/gtest.h>

namespace {

// Copies the text unit by unit into a WideText, which Utf8FromWide takes, so that starter texts
// compare with the UTF-8 texts of the messages.
std::string Narrow(const std::wstring& text)
{
    WideText wide(text.begin(), text.end());
    return Utf8FromWide(wide);
}

// Three languages have a damage text but no title of their own; the title stands only under the
// empty tag. Both lookups must therefore agree on what replaces a missing text too.
CMediumMessages Medium()
{
    CMediumMessages m;
    m.Add("fr", MessageId::StarterDamaged, "Le fichier d'installation est endommag\xC3\xA9.");
    m.Add("pt-BR", MessageId::StarterDamaged, "O arquivo de instala\xC3\xA7\xC3\xA3o est\xC3\xA1 danificado.");
    m.Add("ja", MessageId::StarterDamaged, "\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97");
    m.Add("", MessageId::StarterTitle, "Example Setup");
    return m;
}

TEST(StarterTexts, TheStarterChoosesAsTheSetupChooses)
{
    const CMediumMessages messages = Medium();
    // Written once and read with every setting below: the choice depends on the arguments of
    // ChooseStarterTexts, not on the setting the bytes were made with.
    const std::string bytes = StarterTextsBytes(StarterLanguagesOf(messages, "auto"));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (const char* setting : {"", "auto", "AUTO", "de", "DE", " fr ", "pt", "pt-PT", "pt-br", "ja", "en",
                                "en-GB", "xx", "de-", "d", "deu-CH", "fr-123", "%s"})
        for (unsigned ui : {0x0409u, 0x0407u, 0x0807u, 0x040Cu, 0x0416u, 0x0816u, 0x0411u, 0x0419u, 0x0007u}) {
            SCOPED_TRACE(std::string(setting) + " on " + std::to_string(ui));
            // The expected language comes from the setup's own Choose, not from a table here, so a
            // change to its rules fails this test until the starter follows.
            const std::string language = messages.Choose(setting, LanguageTagOfLangId(ui), nullptr);
            size_t at[static_cast<size_t>(StarterText::Count)];
            // An assertion that ends the test, because at has no initial values and is used as
            // offsets into data below.
            ASSERT_TRUE(ChooseStarterTexts(data, bytes.size(), setting, ui, at));
            // The difference from StarterTitle turns a message id into an index of at:
            // StarterTitle gives 0. This needs the starter's messages to keep the order of
            // StarterText.
            for (MessageId id : {MessageId::StarterTitle, MessageId::StarterDamaged})
                EXPECT_EQ(messages.Text(id, language),
                          Narrow(StarterTextAt(data, at[static_cast<size_t>(id) -
                                                        static_cast<size_t>(MessageId::StarterTitle)])))
                    << "the setup chooses \"" << language << "\"";
        }
}

TEST(StarterTexts, WrittenOnlyForAMediumThatAsksAndReadOnlyWhole)
{
    // Nothing asked, nothing written: the starter speaks as it always did.
    EXPECT_TRUE(StarterLanguagesOf(CMediumMessages(), "").empty());
    EXPECT_TRUE(StarterLanguagesOf(CMediumMessages(), " \t").empty());
    const std::vector<StarterLanguage> german = StarterLanguagesOf(CMediumMessages(), "de");
    ASSERT_EQ(3u, german.size());  // the setup's own, then German and English
    EXPECT_EQ(L"", german[0].tag);
    EXPECT_EQ(L"de", german[1].tag);
    // The primary language alone, the low ten bits of 0x0407 and 0x0807 alike.
    EXPECT_EQ(0x07u, german[1].langId);
    EXPECT_EQ(L"en", german[2].tag);
    EXPECT_EQ(MessageOf(MessageId::StarterDamaged).german,
              Narrow(german[1].texts[static_cast<size_t>(StarterText::Damaged)]));
    EXPECT_EQ(StarterEnglish(StarterText::Progress),
              Narrow(german[0].texts[static_cast<size_t>(StarterText::Progress)]));

    // Cut anywhere, or claiming no language, the resource is refused.
    const std::string bytes = StarterTextsBytes(StarterLanguagesOf(Medium(), "auto"));
    size_t at[static_cast<size_t>(StarterText::Count)] = {};
    // Stops one byte short of the whole, which would be accepted. Each cut is a vector of exactly
    // n bytes, so its size matches what it holds.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(ChooseStarterTexts(cut.data(), cut.size(), "fr", 0x0409, at)) << n;
    }
    std::string none = bytes;
    // The first two bytes hold the number of languages. The rest stays whole, so only the zero
    // count can cause the refusal.
    none[0] = none[1] = 0;
    EXPECT_FALSE(ChooseStarterTexts(reinterpret_cast<const unsigned char*>(none.data()), none.size(),
                                    "", 0x0409, at));
}

// A doubled brace gives one brace and keeps the name after it as text: "{{folder}" becomes
// "{folder}". Unknown names, a lone brace and a name left open are copied as they stand.
TEST(StarterTexts, PlaceholdersAreFilledByName)
{
    const struct {
        const wchar_t* text;
        const wchar_t* out;
    } cases[] = {
        {L"Free {megabytes} MB in {folder}.", L"Free 12 MB in C:\\Temp."},
        {L"{{folder} {folder}", L"{folder} C:\\Temp"},
        {L"{file} %s {other} { {folder", L"{file} %s {other} { {folder"},
        {L"{megabytes}{folder}", L"12C:\\Temp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, FillStarterText(c.text, L"folder", L"C:\\Temp", L"megabytes", L"12"))
            << Narrow(c.text);
    // A value is not read again.
    EXPECT_EQ(L"{megabytes}", FillStarterText(L"{folder}", L"folder", L"{megabytes}", L"megabytes", L"12"));
}

}  // namespace
