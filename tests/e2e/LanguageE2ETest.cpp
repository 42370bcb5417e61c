// The setup in the user's language: the built-in German chosen by the
// interface language, a medium's own translation, any script through the
// wide calls, and the languages the Java installer is told. Wine takes the
// interface language and the code page from LC_ALL.
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

const char kBom[] = "\xEF\xBB\xBF";
// Nothing to start: the no-Java box ends the run.
const char kNoJavaIni[] = "[JVM]\nPath=.\\jre\n";
const char kGermanNoJava[] =
    "Es wurde keine Java(TM) Virtual Machine gefunden. Das Setup wird beendet.";
const char kEnglishNoJava[] = "Unable to detect any Java(TM) Virtual Machine. Setup will exit.";
const char kEnglishTitle[] = "Java(TM) Virtual Machine not found";
// "Java wurde nicht gefunden" in Japanese, and a caption in Cyrillic: neither
// fits code page 1252.
const char kJapanese[] = "\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\x90\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4"
                         "\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82";
const char kCyrillic[] = "\xD0\x9D\xD0\xB5\xD1\x82 Java";

// A Wine process takes its interface language from the locale it was
// started in, and its children inherit that of their parent whatever their
// environment says: the German-session tests run in a test process started
// with LC_ALL=de_DE.UTF-8 (the e2e_language_de test) and skip elsewhere.
bool GermanSession()
{
    return GetUserDefaultUILanguage() == 0x0407;
}

void RunNoJava(const std::string& ini, const std::string& args, const std::string& caption,
               const std::string& text, const std::string& windowsVersion = "")
{
    Medium medium;
    medium.WriteFile("setup.jar", "jar");
    medium.WriteFile("setup.ini", ini);
    RunOptions options;
    options.args = args + " -log run.log";
    options.windowsVersion = windowsVersion;
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(13u, r.exitCode) << r.Report();
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ(caption, r.dialogs[0].captionUtf8);
    EXPECT_EQ(text, r.dialogs[0].textUtf8);
    EXPECT_EQ((std::vector<std::string>{"OK"}), r.dialogs[0].buttons);
    // The log holds what the box showed.
    const std::string log = medium.ReadFile("run.log");
    EXPECT_NE(std::string::npos, log.find("message box \"" + caption + "\": " + text + " -> OK"))
        << log;
}

// The launcher's properties of a run that starts the Java installer.
std::vector<std::string> LanguagesSent(const std::string& ini, const std::string& args)
{
    Medium medium;
    medium.AddFake("jre\\bin\\javaw.exe");
    medium.WriteFile("setup.jar", "jar");
    medium.WriteFile("setup.ini", ini + "[Java]\nInstallerJar=setup.jar\n[JVM]\nPath=.\\jre\n");
    RunOptions options;
    options.args = args;
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    if (r.fakes.size() != 1) {
        ADD_FAILURE() << r.Report();
        return {};
    }
    return {PropertySent(r.fakes[0].argv, "com.orbelta.mirel.installer.language"),
            PropertySent(r.fakes[0].argv, "com.orbelta.system.language")};
}

}  // namespace

TEST(Language, TheNoJavaBoxSpeaksTheLanguageChosen)
{
    const struct {
        const char* name;
        std::string ini;
        const char* args;
        std::string caption, text;
    } cases[] = {
        {"no Language: as always", kNoJavaIni, "", kEnglishTitle, kEnglishNoJava},
        {"Language=de on an English system", std::string("[Setup]\nLanguage=de\n") + kNoJavaIni,
         "", "Java(TM) Virtual Machine nicht gefunden", kGermanNoJava},
        {"-lang fr over Language=de: the medium's French, English for the rest",
         std::string("[Setup]\nLanguage=de\n") + kNoJavaIni +
             "[Messages.fr]\nNoJava=Aucune machine virtuelle Java(TM) trouv\xE9" "e. %s {product} {{\n",
         "-lang fr", kEnglishTitle,
         "Aucune machine virtuelle Java(TM) trouv\xC3\xA9" "e. %s {product} {"},
        {"[Messages] without Language: the medium's words in English",
         std::string(kNoJavaIni) + "[Messages]\nNoJavaTitle=No Java here\n", "",
         "No Java here", kEnglishNoJava},
        {"Japanese from a UTF-8 file on a Western code page",
         std::string(kBom) + "[Setup]\nLanguage=ja\n" + kNoJavaIni + "[Messages.ja]\nNoJava=" +
             kJapanese + "\nNoJavaTitle=" + kCyrillic + "\n",
         "", kCyrillic, kJapanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunNoJava(c.ini, c.args, c.caption, c.text);
    }
}

// Windows 98 has no wide boxes: a text its code page can show is shown in
// it, any other is the English one, never question marks.
TEST(Language, Windows98ShowsWhatTheCodePageHoldsElseEnglish)
{
    {
        SCOPED_TRACE("German");
        RunNoJava(std::string("[Setup]\nLanguage=de\n") + kNoJavaIni +
                      "[Messages.de]\nNoJava=Gr\xFC\xDF" "e aus dem Medium\n",
                  "", "Java(TM) Virtual Machine nicht gefunden",
                  "Gr\xC3\xBC\xC3\x9F" "e aus dem Medium", "win98");
    }
    {
        SCOPED_TRACE("Japanese");
        RunNoJava(std::string(kBom) + "[Setup]\nLanguage=ja\n" + kNoJavaIni +
                      "[Messages.ja]\nNoJava=" + kJapanese + "\nNoJavaTitle=" + kCyrillic + "\n",
                  "", kEnglishTitle, kEnglishNoJava, "win98");
    }
}

TEST(Language, TheJavaInstallerIsToldTheLanguagesOnlyWhenOneIsSet)
{
    // The interface language of this session, as the setup names it.
    const LANGID ui = GetUserDefaultUILanguage();
    const char* system = ui == 0x0409 ? "en-US" : ui == 0x0407 ? "de-DE" : nullptr;
    if (!system)
        GTEST_SKIP() << "an interface language this test does not know: " << ui;
    const std::string asAuto = ui == 0x0407 ? "de" : "en";
    const struct {
        const char* name;
        const char* ini;
        const char* args;
        std::string installer;
        std::string system;
    } cases[] = {
        {"no Language", "[Setup]\nName=Demo\n", "", "<absent>", "<absent>"},
        {"[Messages] alone", "[Messages]\nNoJava=x\n", "", "<absent>", "<absent>"},
        {"Language=de", "[Setup]\nLanguage=de\n", "", "de", system},
        {"-lang pt-br with a Brazilian translation", "[Messages.pt-BR]\nNoJava=Nenhuma\n",
         "-lang pt-br", "pt-BR", system},
        {"-lang ja without one: as auto", "[Setup]\n", "-lang ja", asAuto, system},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((std::vector<std::string>{c.installer, c.system}), LanguagesSent(c.ini, c.args));
    }
}

TEST(GermanSession, AutoSpeaksGermanAndNoLanguageStaysEnglish)
{
    if (!GermanSession())
        GTEST_SKIP() << "runs in a German session (the e2e_language_de test)";
    const std::string title = "Java(TM) Virtual Machine nicht gefunden";
    {
        SCOPED_TRACE("Language=auto");
        RunNoJava(std::string("[Setup]\nLanguage=auto\n") + kNoJavaIni, "", title, kGermanNoJava);
    }
    {
        SCOPED_TRACE("an unknown language, as auto");
        RunNoJava(std::string("[Setup]\nLanguage=xx\n") + kNoJavaIni, "", title, kGermanNoJava);
    }
    {
        SCOPED_TRACE("no Language: as always");
        RunNoJava(kNoJavaIni, "", kEnglishTitle, kEnglishNoJava);
    }
    EXPECT_EQ((std::vector<std::string>{"de", "de-DE"}),
              LanguagesSent("[Setup]\nLanguage=auto\n", ""));
}
