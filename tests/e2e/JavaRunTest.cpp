// A normal run from start to end: which Java launcher is chosen, what it
// receives on its command line, and what the user is told when there is
// none. The fake program stands in for the launchers and the runtime's
// self-extractor and records argv as the C runtime splits it, which is what
// the Java launcher works with.
#include "tests/harness/Harness.h"
#include "tests/harness/WineDrives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace harness;

namespace {

// Parent key of the registered runtimes under HKEY_LOCAL_MACHINE. The tests append a backslash and
// a version such as 1.5 and write JavaHome there. Those tests delete Software\JavaSoft at the end
// of each pass that wrote it, so that the home of one case is not found by the next.
const char kJavaSoftJre[] = "Software\\JavaSoft\\Java Runtime Environment";
// Start of a raw argument word, with the -D. Checks on argv itself compare against it; Property()
// takes the name without the -D.
const char kProps[] = "-Dcom.orbelta.";

// Gives the value sent for a property, "<absent>" when no argument names it and an empty string
// when it was sent without a value. The tests rely on the difference between the last two.
std::string Property(const FakeRun& run, const std::string& name)
{
    return PropertySent(run.argv, name);
}

// The names of the -D arguments in order, drive items left out.
std::vector<std::string> PropertyNames(const FakeRun& run)
{
    std::vector<std::string> names;
    for (const std::string& arg : run.argv) {
        if (arg.compare(0, 2, "-D") != 0)
            continue;
        // For "-Da.b=x y" the equals sign is at index 5, so 5 - 2 = 3 characters from index 2 give
        // "a.b". An argument without an equals sign yields everything after -D, as the length is
        // then far larger than the text.
        const std::string name = arg.substr(2, arg.find('=') - 2);
        // The dot at the end matters: it drops the items of single drives, whose number depends on
        // the machine, but keeps com.orbelta.system.drives, the list itself.
        if (name.find("com.orbelta.system.drives.") != 0)
            names.push_back(name);
    }
    return names;
}

// The names expected when neither an INI file nor an option adds any, in the order of the command
// line. They are compared as a whole vector, so an extra, lacking or moved property fails the
// test. The spelling is part of the comparison.
std::vector<std::string> DefaultPropertyNames()
{
    std::vector<std::string> names;
    for (const char* n : {"install.jvmlocation", "system.processor.type", "system.processor.speed",
                          "system.memory", "system.processor.count", "system.os",
                          "install.mergeconfig", "system.drives", "system.screen.x",
                          "system.screen.y", "system.screen.bpp", "native.setup.path",
                          "install.jvmdestination", "system.administratorprivilegs"})
        names.push_back(std::string("com.orbelta.") + n);
    return names;
}

// Started launchers only (the self-extractor is a fake too).
const FakeRun* Launcher(const RunResult& r)
{
    // Takes the first launcher in the order of r.fakes. The result points into r: it dies with r
    // and must be fetched again after r is assigned anew.
    for (const FakeRun& f : r.fakes)
        if (f.Name() == "java.exe" || f.Name() == "javaw.exe")
            return &f;
    return nullptr;
}

// Finds the first dialog with exactly this caption, or null. A debug run shows several boxes, so
// tests look them up by caption instead of by position. The pointer is valid as long as r is
// unchanged.
const Dialog* FindDialog(const RunResult& r, const std::string& caption)
{
    for (const Dialog& d : r.dialogs)
        if (d.caption == caption)
            return &d;
    return nullptr;
}

// One key=value line of an INI file. Section and key together identify it when IniText merges
// changes into its defaults.
struct IniEntry {
    std::string section, key, value;
};

// An INI file with the settings a medium normally carries (a file that is
// read replaces every default), changed and extended by the entries given,
// followed by the list sections as written.
std::string IniText(const std::vector<IniEntry>& changes, const std::string& lists = "")
{
    // The Required entries add up to a SUN JRE of version 1.4.2, which is why the tests register a
    // matching candidate under the name SUN_JRE_142. ExitImmediately=1 lets the setup end without
    // waiting for the launcher.
    std::vector<IniEntry> entries = {
        {"Setup", "ExitImmediately", "1"},  {"Java", "InstallerJar", "setup*.jar"},
        {"Java", "ClassPath", "."},         {"JVM", "Path", ".\\jre"},
        {"JVM", "RequiredVendor", "SUN"},   {"JVM", "RequiredType", "JRE"},
        {"JVM", "RequiredMajorVersion", "1"}, {"JVM", "RequiredMinorVersion", "4"},
        {"JVM", "RequiredBuildVersion", "2"},
    };
    // A change with the section and key of an existing entry overwrites it in place, any other is
    // appended, so no key is written twice. {"JVM", "Path", "missing"} replaces .\jre, for
    // example, while {"Setup", "Debug", "1"} becomes a new line.
    for (const IniEntry& c : changes) {
        auto same = [&c](const IniEntry& e) { return e.section == c.section && e.key == c.key; };
        auto it = std::find_if(entries.begin(), entries.end(), same);
        if (it != entries.end())
            it->value = c.value;
        else
            entries.push_back(c);
    }
    std::string text;
    // An entry whose section is not one of these three would be left out without notice. Other
    // sections have to come in through the second parameter.
    for (const char* section : {"Setup", "Java", "JVM"}) {
        text += std::string("[") + section + "]\n";
        for (const IniEntry& e : entries)
            if (e.section == section)
                text += e.key + "=" + e.value + "\n";
    }
    // The lists are appended unchanged behind [JVM], so the text must begin with a section heading
    // of its own; otherwise its lines would count as [JVM] settings.
    return text + lists;
}

}  // namespace

TEST(JavaRun, NoIniFileStartsTheDeliveredLauncherWithTheSetupJar)
{
    Medium medium;
    medium.AddFake("jre\\bin\\javaw.exe");
    // Both launchers are there, so that taking javaw.exe is a real choice and not the one
    // possibility.
    medium.AddFake("jre\\bin\\java.exe");
    medium.WriteFile("setup_1.jar", "jar");
    // A second jar that must not be taken; the last argument, checked below, shows which one was.
    medium.WriteFile("other.jar", "jar");

    RunResult r = RunMedium(medium);
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    // Stops the test here on any other count, because the next line indexes the first element.
    ASSERT_EQ(1u, r.fakes.size()) << r.Report();
    const FakeRun& run = r.fakes[0];
    EXPECT_EQ("javaw.exe", run.Name());

    // Launcher and jar in short form; every property a word of its own.
    ASSERT_GE(run.argv.size(), 4u);
    EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\javaw.exe")), run.argv[0]);
    EXPECT_EQ("-jar", run.argv[run.argv.size() - 2]);
    EXPECT_EQ(ShortPath(medium.Path("setup_1.jar")), run.argv.back());
    // Covers the words between the launcher and the final -jar pair. With the 14 default
    // properties and one drive's five items argv has 1 + 14 + 5 + 2 = 22 words, and i runs from 1
    // to 19. Writing i + 2 on the left avoids an unsigned subtraction.
    for (size_t i = 1; i + 2 < run.argv.size(); ++i)
        EXPECT_EQ(0u, run.argv[i].find(kProps)) << run.argv[i];
    EXPECT_EQ(DefaultPropertyNames(), PropertyNames(run)) << run.cmdline;

    EXPECT_EQ(medium.Dir() + "jre", Property(run, "com.orbelta.install.jvmlocation"));
    EXPECT_EQ("1", Property(run, "com.orbelta.system.processor.count"));
    EXPECT_EQ("true", Property(run, "com.orbelta.install.mergeconfig"));
    EXPECT_EQ(medium.Dir() + "setup.exe", Property(run, "com.orbelta.native.setup.path"));
    EXPECT_EQ("", Property(run, "com.orbelta.install.jvmdestination"));
    // The width is asked from the system that runs the test, so the expectation follows the screen
    // and needs no fixed number.
    EXPECT_EQ(std::to_string(GetSystemMetrics(SM_CXSCREEN)),
              Property(run, "com.orbelta.system.screen.x"));
    // Every listed drive has its five items, in the order of the list.
    const std::string letters = Property(run, "com.orbelta.system.drives");
    ASSERT_NE(std::string::npos, letters.find('c')) << letters;
    // The list is made of lower-case letters with bars between them, such as c|d|y|z, so each
    // character is either a letter to check or a separator to skip.
    for (char letter : letters) {
        if (letter == '|')
            continue;
        const std::string drive = std::string("com.orbelta.system.drives.") + letter;
        // Asks for presence alone, since the values depend on the machine.
        // DriveItemsForHardDiskEmptyCdRomAndNetworkDrive checks values and grouping on drives it
        // sets up itself.
        for (const char* suffix : {".free", ".size", ".name", ".type", ".status"})
            EXPECT_NE("<absent>", Property(run, drive + suffix)) << drive << suffix;
    }
}

TEST(JavaRun, EitherDebugModeSelectsTheConsoleLauncher)
{
    // The two ways into debug mode both lead to java.exe but differ otherwise: Debug=1 in the INI
    // file sends the debuglog property and shows no box, -d sends no such property and does show
    // boxes.
    const struct {
        const char* ini;
        const char* args;
        bool debugLogItem;
    } cases[] = {
        {"Debug=1", "", true},
        {"", "-d", false},
    };
    for (const auto& c : cases) {
        Medium medium;
        medium.AddFake("jre\\bin\\javaw.exe");
        medium.AddFake("jre\\bin\\java.exe");
        medium.WriteFile("setup.jar", "jar");
        // The text in the table serves as a flag and a label; what is written is the usual INI
        // file with Debug=1 added.
        if (*c.ini)
            medium.WriteFile("setup.ini", IniText({{"Setup", "Debug", "1"}}));
        RunOptions options;
        options.args = c.args;
        RunResult r = RunMedium(medium, options);
        const FakeRun* run = Launcher(r);
        ASSERT_NE(nullptr, run) << r.Report();
        EXPECT_EQ("java.exe", run->Name()) << c.args;
        EXPECT_EQ(c.debugLogItem ? "true" : "<absent>",
                  Property(*run, "com.orbelta.mirel.installer.debuglog"));
        // Asked for the INI case alone, because -d brings up the boxes that
        // DebugBoxesTellTheChoice examines.
        if (!*c.args) {
            EXPECT_TRUE(r.dialogs.empty()) << r.Report();
        }
    }
}

// The harness answers each box as it appears, so the run still reaches the launcher. The boxes
// must name the same short paths that the command line uses.
TEST(JavaRun, DebugBoxesTellTheChoice)
{
    Medium medium;
    medium.AddFake("jre\\bin\\java.exe");
    medium.WriteFile("setup.jar", "jar");
    RunOptions options;
    options.args = "-d";
    RunResult r = RunMedium(medium, options);
    ASSERT_NE(nullptr, Launcher(r)) << r.Report();

    const Dialog* jar = FindDialog(r, "Setup Jar File");
    ASSERT_NE(nullptr, jar) << r.Report();
    EXPECT_EQ(ShortPath(medium.Path("setup.jar")), jar->text);
    const Dialog* exe = FindDialog(r, "Path to the Java Executable");
    ASSERT_NE(nullptr, exe) << r.Report();
    EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\java.exe")), exe->text);
    const Dialog* start = FindDialog(r, "JVM START");
    ASSERT_NE(nullptr, start) << r.Report();
    EXPECT_EQ("Starting JVM with valid jar file: " + ShortPath(medium.Path("setup.jar")),
              start->text);
    // The text of this box lists properties that vary with the machine, so it is enough that the
    // box was shown.
    ASSERT_NE(nullptr, FindDialog(r, "System Properties passed to the JVM")) << r.Report();
}

// The INI file asks for a SUN JRE 1.4.2 and the key list holds an entry named SUN_JRE_142, so that
// candidate is taken ahead of the delivered home. The second case shows that an installed home
// with java.exe alone still wins, although the delivered one has javaw.exe.
TEST(JavaRun, InstalledCandidateNamedLikeThePreferredIdentifier)
{
    const struct {
        std::vector<std::string> launchers;
        const char* expected;
    } cases[] = {
        {{"javaw.exe", "java.exe"}, "javaw.exe"},
        {{"java.exe"}, "java.exe"},
    };
    for (const auto& c : cases) {
        Medium medium;
        // The delivered launcher is usable in both cases, so a run that passed over the installed
        // home would show up in argv[0].
        medium.AddFake("jre\\bin\\javaw.exe");
        for (const std::string& l : c.launchers)
            medium.AddFake("installed\\bin\\" + l);
        medium.WriteFile("setup.jar", "jar");
        medium.WriteFile("setup.ini",
                         IniText({{"JVM", "UseInstalledJVM", "1"}},
                                 "[JVM_REGISTRY_KEYS]\nSUN_JRE_142=Software\\SetupTest\\Jre142\n"));
        // The list entry in the INI file names a key path; the home itself is read from JavaHome
        // below it. The value must therefore be in the registry before the run starts.
        RegistryStage registry;
        registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\Jre142", "JavaHome",
                           medium.Path("installed"));

        RunResult r = RunMedium(medium);
        const FakeRun* run = Launcher(r);
        ASSERT_NE(nullptr, run) << r.Report();
        EXPECT_EQ(ShortPath(medium.Path(std::string("installed\\bin\\") + c.expected)),
                  run->argv[0]);
        EXPECT_EQ("true", Property(*run, "com.orbelta.install.validlocaljvm"));
        // The delivered home is still named as the location.
        EXPECT_EQ(medium.Dir() + "jre", Property(*run, "com.orbelta.install.jvmlocation"));
    }
}

// With 1.3.1 required, no list entry carries the preferred name, so the versions decide. Of 142,
// 150, 160 and 170, the 160 is an IBM runtime and the key of 170 does not exist, which leaves SUN
// 142 and 150, and 150 is the newer. It is neither the first nor the last entry, so position in
// the list cannot explain the result.
TEST(JavaRun, NewestSunCandidateWhenNoneIsNamedLikeThePreferredOne)
{
    Medium medium;
    medium.AddFake("sun142\\bin\\javaw.exe");
    medium.AddFake("sun150\\bin\\javaw.exe");
    medium.AddFake("ibm160\\bin\\javaw.exe");
    medium.WriteFile("setup.jar", "jar");
    medium.WriteFile("setup.ini",
                     IniText({{"JVM", "UseInstalledJVM", "1"}, {"JVM", "RequiredMinorVersion", "3"},
                              {"JVM", "RequiredBuildVersion", "1"}},
                     "[JVM_REGISTRY_KEYS]\n"
                     "SUN_JRE_142=Software\\SetupTest\\A\n"
                     "IBM_JRE_160=Software\\SetupTest\\C\n"
                     "SUN_JRE_150=Software\\SetupTest\\B\n"
                     "SUN_JRE_170=Software\\SetupTest\\Missing\n"));
    RegistryStage registry;
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\A", "JavaHome", medium.Path("sun142"));
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\B", "JavaHome", medium.Path("sun150"));
    registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\C", "JavaHome", medium.Path("ibm160"));

    RunResult r = RunMedium(medium);
    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();
    EXPECT_EQ(ShortPath(medium.Path("sun150\\bin\\javaw.exe")), run->argv[0]);
    EXPECT_EQ("true", Property(*run, "com.orbelta.install.validlocaljvm"));
}

TEST(JavaRun, HigherVersionFromTheRegistryWalk)
{
    // Required 1.4.2 with higher versions allowed: only a strictly higher
    // version found by the walk is taken, else the delivered home serves.
    const struct {
        // The key gives major and minor version, while the folder name carries the full one: key
        // 1.4 with j2re1.4.2_05 is a 1.4.2. That equals the required version and is not strictly
        // higher, so the delivered home is used; 1.5.0 is higher and is taken.
        const char* versionKey;
        const char* home;
        bool used;
    } cases[] = {
        {"1.5", "jre1.5.0", true},
        {"1.4", "j2re1.4.2_05", false},
    };
    for (const auto& c : cases) {
        Medium medium;
        medium.AddFake("jre\\bin\\javaw.exe");
        // The registered home has a working launcher in both cases, so when it is turned down the
        // version is the reason and not an absent file.
        medium.AddFake(std::string(c.home) + "\\bin\\javaw.exe");
        medium.WriteFile("setup.jar", "jar");
        medium.WriteFile("setup.ini", IniText({{"JVM", "UseInstalledJVM", "1"},
                                               {"JVM", "AllowHigherVersions", "1"}}));
        RegistryStage registry;
        registry.SetString(HKEY_LOCAL_MACHINE, std::string(kJavaSoftJre) + "\\" + c.versionKey,
                           "JavaHome", medium.Path(c.home));

        RunResult r = RunMedium(medium);
        const FakeRun* run = Launcher(r);
        ASSERT_NE(nullptr, run) << r.Report();
        const std::string expected = c.used ? std::string(c.home) + "\\bin\\javaw.exe"
                                            : std::string("jre\\bin\\javaw.exe");
        EXPECT_EQ(ShortPath(medium.Path(expected)), run->argv[0]) << c.home;
        EXPECT_EQ(c.used ? "true" : "<absent>",
                  Property(*run, "com.orbelta.install.validlocaljvm"));
        // Without this the 1.5 entry of the first pass would still be registered in the second,
        // where no higher version may be found.
        registry.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\JavaSoft");
    }
}

TEST(JavaRun, MissingHomeIsUnpackedBySelfExtractorUnderProgressDialog)
{
    Medium medium;
    // What the extractor unpacks: a launcher that logs where the others do.
    medium.AddFake("stash\\javaw.exe");
    // The folders are made before the copies that go into them, and the .fake file travels with
    // its program. The pause at the end keeps the extractor running long enough for the progress
    // dialog to be seen.
    medium.AddFake("jre.exe", {"mkdir=jre", "mkdir=jre\\bin",
                               "copy=stash\\javaw.exe|jre\\bin\\javaw.exe",
                               "copy=stash\\javaw.exe.fake|jre\\bin\\javaw.exe.fake", "sleep=1500"});
    // [JVM] Path keeps its default .\jre, a folder this medium does not have yet, and that makes
    // the setup turn to jre.exe.
    medium.WriteFile("setup.jar", "jar");
    medium.WriteFile("setup.ini", IniText({{"JVM", "JRESelfExtractorParameters", "/s /v"}}));

    RunResult r = RunMedium(medium);
    // Two programs must have run, in this order: the extractor, then the launcher it unpacked. The
    // indexes below depend on it.
    ASSERT_EQ(2u, r.fakes.size()) << r.Report();
    EXPECT_EQ("jre.exe", r.fakes[0].Name());
    // The parameters follow the program after one blank.
    EXPECT_EQ(" /s /v", r.fakes[0].cmdline.substr(r.fakes[0].cmdline.size() - 6));
    EXPECT_EQ((std::vector<std::string>{"/s", "/v"}),
              std::vector<std::string>(r.fakes[0].argv.begin() + 1, r.fakes[0].argv.end()));
    EXPECT_EQ("javaw.exe", r.fakes[1].Name());
    EXPECT_EQ(ShortPath(medium.Path("jre\\bin\\javaw.exe")), r.fakes[1].argv[0]);

    // The progress dialog (no caption) was up while the extractor ran.
    ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
    EXPECT_EQ("", r.dialogs[0].caption);
}

TEST(JavaRun, NoUsableJavaTellsTheUserAndStartsNothing)
{
    // The text depends on what was found. With nothing registered it speaks of no Java at all;
    // with a 1.3.1 it names that version beside the required 1.4.2, even when installed runtimes
    // are not to be used; and AllowHigherVersions adds "(or higher)".
    const struct {
        std::string ini;
        // The test does not create this folder. The key says no more than 1.3, so the build number
        // in the expected 1.3.1 comes from the name of the home.
        const char* installedHome;  // under the JavaSoft key "1.3", or none
        const char* text;
    } cases[] = {
        {"", nullptr, "Unable to detect any Java(TM) Virtual Machine. Setup will exit."},
        {IniText({}), "C:\\Java\\jre1.3.1",
         "Setup detected a Java(TM) Virtual Machine 1.3.1.\n"
         "For proper setup execution, version 1.4.2 is required"},
        {IniText({{"JVM", "UseInstalledJVM", "1"}, {"JVM", "AllowHigherVersions", "1"}}),
         "C:\\Java\\jre1.3.1",
         "Setup detected a Java(TM) Virtual Machine 1.3.1.\n"
         "For proper setup execution, version 1.4.2 (or higher) is required"},
    };
    for (const auto& c : cases) {
        Medium medium;
        // The jar keeps the medium from counting as incomplete; without it the first case would
        // get the other box, the one SetupAloneSaysTheMediumIsIncompleteAndAnyPartKeepsTodaysBox
        // expects.
        medium.WriteFile("setup.jar", "jar");
        if (!c.ini.empty())
            medium.WriteFile("setup.ini", c.ini);
        RegistryStage registry;
        if (c.installedHome)
            registry.SetString(HKEY_LOCAL_MACHINE, std::string(kJavaSoftJre) + "\\1.3", "JavaHome",
                               c.installedHome);

        RunResult r = RunMedium(medium);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(13u, r.exitCode);  // no usable Java
        EXPECT_TRUE(r.fakes.empty()) << r.Report();
        ASSERT_EQ(1u, r.dialogs.size()) << r.Report();
        EXPECT_EQ("Java(TM) Virtual Machine not found", r.dialogs[0].caption);
        EXPECT_EQ(c.text, r.dialogs[0].text);
        EXPECT_EQ((std::vector<std::string>{"OK"}), r.dialogs[0].buttons);
        EXPECT_TRUE(r.dialogs[0].ownerless);
        if (c.installedHome)
            registry.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\JavaSoft");
    }
}

// setup.exe alone, as Windows runs it when it is opened inside a ZIP archive
// (it extracts that one file into a temporary folder): the box says the
// medium is incomplete and how to go on, with the code of a run without Java.
// Any part of the medium found keeps today's box.
TEST(JavaRun, SetupAloneSaysTheMediumIsIncompleteAndAnyPartKeepsTodaysBox)
{
    const char kIncomplete[] = "Setup Files Incomplete";
    const char kJvmNotFound[] = "Java(TM) Virtual Machine not found";
    const struct {
        const char* name;
        const char* exeName;
        // Prepares one case before the run. It gets the medium to put files on and the options by
        // reference, so arguments it sets there reach RunMedium.
        std::function<void(const Medium&, RunOptions&)> stage;
        const char* caption;
    } cases[] = {
        {"nothing beside it", "setup.exe", [](const Medium&, RunOptions&) {}, kIncomplete},
        {"renamed, nothing beside it", "Install.exe", [](const Medium&, RunOptions&) {},
         kIncomplete},
        {"only its INI file", "setup.exe",
         [](const Medium& m, RunOptions&) { m.WriteFile("setup.ini", IniText({})); }, kJvmNotFound},
        {"only an INI file named by -ini", "setup.exe",
         [](const Medium& m, RunOptions& o) {
             m.WriteFile("other\\product.ini", IniText({}));
             o.args = "-ini other\\product.ini";
         },
         kJvmNotFound},
        {"only the installer jar", "setup.exe",
         [](const Medium& m, RunOptions&) { m.WriteFile("setup-1.0.jar", "jar"); }, kJvmNotFound},
        {"only a main class", "setup.exe",
         [](const Medium&, RunOptions& o) { o.args = "-main com.example.Setup"; }, kJvmNotFound},
        {"only the delivered runtime's folder", "setup.exe",
         [](const Medium& m, RunOptions&) { m.WriteFile("jre\\readme.txt", "empty"); },
         kJvmNotFound},
        {"only the self-extracting runtime", "setup.exe",
         [](const Medium& m, RunOptions&) { m.AddFake("jre.exe"); }, kJvmNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium(c.exeName);
        RunOptions options;
        c.stage(medium, options);
        RunResult r = RunMedium(medium, options);
        ASSERT_FALSE(r.timedOut) << r.Report();
        EXPECT_EQ(13u, r.exitCode) << r.Report();
        // Launchers alone are ruled out, not all fakes, since in the last case jre.exe does run.
        EXPECT_EQ(nullptr, Launcher(r)) << r.Report();
        // (The self-extractor runs under the progress dialog.)
        ASSERT_FALSE(r.dialogs.empty()) << r.Report();
        // The last dialog is the one that ends the run. The self-extractor's progress dialog may
        // come before it, so the first would be the wrong one to look at.
        const Dialog& box = r.dialogs.back();
        EXPECT_EQ(c.caption, box.caption) << r.Report();
        EXPECT_EQ((std::vector<std::string>{"OK"}), box.buttons);
        // Compares addresses, not text. This works because the table stores a pointer to the array
        // kIncomplete itself; a literal with the same words in the table would not be sure to
        // match.
        if (c.caption != kIncomplete)
            continue;
        EXPECT_EQ(1u, r.dialogs.size()) << r.Report();
        const std::string exe = c.exeName;
        // The expected INI name follows the program's own name: Install.exe has 11 characters, the
        // first 7 give Install, and the result is Install.ini.
        const std::string ini = exe.substr(0, exe.size() - 4) + ".ini";
        EXPECT_EQ("The setup's files are not all there: " + exe + " found neither " + ini +
                      ", nor the installer, nor a Java(TM) runtime in\n" + medium.Dir() +
                      "\n\nIf you opened " + exe +
                      " from a compressed (ZIP) folder, extract all files first, then start " +
                      exe + " from the extracted folder.",
                  box.text);
    }

    // Unattended: no window, the box in the log with its answer, the same code.
    Medium medium;
    RunOptions options;
    options.args = "-unattended -log run.log";
    RunResult r = RunMedium(medium, options);
    ASSERT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(13u, r.exitCode) << r.Report();
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    const std::string log = medium.ReadFile("run.log");
    // Looks for the caption, the "not shown" mark and the opening words; the complete text of the
    // box is compared in the loop above.
    EXPECT_NE(std::string::npos, log.find("message box \"Setup Files Incomplete\" (not shown): "
                                          "The setup's files are not all there"))
        << log;
    EXPECT_NE(std::string::npos, log.find("the medium is incomplete")) << log;
}

// An empty home is no home: neither an INI file without [JVM] Path nor a
// registered machine without JavaHome makes the launcher at the root of the
// current drive a candidate. The run goes on as without the delivered folder
// (its self-extractor runs) and ends as without any Java.
TEST(JavaRun, EmptyHomeStartsNothingAtTheDriveRoot)
{
    const struct {
        const char* name;
        std::string ini;
        // Decides two things: whether jre.exe is put on the medium, and whether it is expected to
        // have run.
        bool extractorRuns;
    } cases[] = {
        {"INI file without [JVM] Path",
         "[Setup]\nExitImmediately=1\n[Java]\nInstallerJar=setup*.jar\n", true},
        {"registered machine without JavaHome",
         IniText({{"JVM", "Path", "missing"}, {"JVM", "UseInstalledJVM", "1"}},
                 "[JVM_REGISTRY_KEYS]\nSUN_JRE_142=Software\\SetupTest\\Empty\n"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Medium medium;
        medium.WriteFile("setup.jar", "jar");
        medium.WriteFile("setup.ini", c.ini);
        if (c.extractorRuns)
            medium.AddFake("jre.exe");
        const std::string root = medium.Dir().substr(0, 3);
        // Working launchers are placed at the root on purpose. If an empty home were taken for a
        // candidate they would start and leave a record; without them the mistake would look like
        // a correct run.
        PlacedFake javaw(medium, root + "bin\\javaw.exe");
        PlacedFake java(medium, root + "bin\\java.exe");
        RegistryStage registry;
        // Written in both cases, but the INI file of the second alone lists this key.
        registry.SetString(HKEY_LOCAL_MACHINE, "Software\\SetupTest\\Empty", "JavaHome", "");

        RunResult r = RunMedium(medium);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(nullptr, Launcher(r)) << r.Report();
        EXPECT_EQ(c.extractorRuns, r.Fake("jre.exe") != nullptr) << r.Report();
        // (The extractor runs under the progress dialog.)
        ASSERT_FALSE(r.dialogs.empty());
        EXPECT_EQ("Java(TM) Virtual Machine not found", r.dialogs.back().caption) << r.Report();
    }
}

// The installer opens a console window that stops answering, then ends: the
// setup, which waited for it, ends too rather than waiting for the window.
TEST(JavaRun, HungConsoleWindowDoesNotHoldTheSetup)
{
    Medium medium;
    // The launcher opens the hanging program, stays for a moment and ends by itself, while the
    // hanging program goes on.
    medium.AddFake("jre\\bin\\javaw.exe", {"start=hung.exe", "sleep=1500"});
    // The window bears the title of a console, and its hang is set far beyond the 40000 ms allowed
    // for the run. A setup that waited for an answer from it would therefore be reported as timed
    // out.
    medium.AddFake("hung.exe", {"window=C:\\WINDOWS\\system32\\cmd.exe|50|50|200|100",
                                "hang=120000"});
    medium.WriteFile("setup.jar", "jar");
    // ExitImmediately=0 makes the setup wait for the launcher; with the usual 1 it would leave at
    // once and the test would prove nothing.
    medium.WriteFile("setup.ini", IniText({{"Setup", "ExitImmediately", "0"}}));
    RunOptions options;
    options.timeoutMs = 40000;
    options.settleMs = 0;  // the hung program is still there
    RunResult r = RunMedium(medium, options);
    EXPECT_FALSE(r.timedOut) << r.Report();
    EXPECT_EQ(0u, r.exitCode);
    EXPECT_TRUE(r.dialogs.empty()) << r.Report();
    ASSERT_NE(nullptr, r.Fake("hung.exe")) << r.Report();
    const FakeRun* launcher = Launcher(r);
    ASSERT_NE(nullptr, launcher) << r.Report();
    // With no settling time after the setup's end, a recorded exit shows that the setup did wait
    // until the launcher was finished.
    EXPECT_NE(launcher->events.end(),
              std::find(launcher->events.begin(), launcher->events.end(), "exit 0"));
}

TEST(JavaRun, ClassFormWhenNoJarMatches)
{
    // An empty class path is still the argument of -classpath: the launcher
    // must not take the first property for it.
    for (const char* classPath : {"lib\\a b.jar;.", ""}) {
        SCOPED_TRACE(classPath);
        Medium medium;
        medium.AddFake("jre\\bin\\javaw.exe");
        // The name fits the pattern setup*.jar, so a search that did not tell folders from files
        // would choose the -jar form.
        CreateDirectoryA(medium.Path("setup_dir.jar").c_str(), nullptr);  // a folder never matches
        medium.WriteFile("setup.ini", IniText({{"Java", "ClassPath", classPath},
                                               {"Java", "MainClass", "com.example.Install"},
                                               {"JVM", "ProgramParameters", "   -x  -y "}}));

        RunResult r = RunMedium(medium);
        const FakeRun* run = Launcher(r);
        ASSERT_NE(nullptr, run) << r.Report();
        // The fixed positions below need this many words: launcher, -classpath, its value, then
        // the properties, and at the end the class with its two parameters.
        ASSERT_GE(run->argv.size(), 6u);
        EXPECT_EQ("-classpath", run->argv[1]);
        // The value must arrive as one word in both cases: the path with a blank in it unsplit,
        // and the empty one as an empty word. If the empty one were dropped, argv[2] would be the
        // first property.
        EXPECT_EQ(classPath, run->argv[2]);
        EXPECT_EQ(0u, run->argv[3].find(std::string(kProps) + "install.jvmlocation="));
        const size_t n = run->argv.size();
        // The last three words are the class, -x and -y, so n - 4 is the last property. The
        // properties thus stand between the class path and the class.
        EXPECT_EQ(0u, run->argv[n - 4].find(std::string(kProps) + "system.administratorprivilegs="));
        // The parameters were written with extra blanks before, between and after them; they must
        // arrive as two words with no empty ones among them.
        EXPECT_EQ((std::vector<std::string>{"com.example.Install", "-x", "-y"}),
                  std::vector<std::string>(run->argv.end() - 3, run->argv.end()));
        EXPECT_EQ(std::string::npos, run->cmdline.find("-jar"));
    }
}

TEST(JavaRun, SettingsReachTheInstallerExactly)
{
    Medium medium;
    medium.AddFake("jre\\bin\\javaw.exe");
    medium.WriteFile("setup.jar", "jar");
    // The values are chosen to be hard to pass on: a byte A0 in the name, which arrives as a
    // blank, a folder with a backslash at its end, and a property with quotes inside.
    medium.WriteFile("setup.ini",
                     IniText({{"Setup", "Name", "Prod\xA0uct"}, {"Setup", "Version", "2.0"},
                              {"Setup", "Quiet", "1"}, {"JVM", "JVMOptions", "-Xmx256m"},
                              {"JVM", "Destination", "C:\\Apps\\"},
                              {"JVM", "ProgramParameters", " -x "}},
                             "[JVM_PROPERTIES]\na.b=x y\nq=say \"hi\"\n"));
    RunOptions options;
    options.args = "-debugjex";
    // The default run sends mergeconfig as true, so a false here can be put down to the
    // environment variable.
    options.env = {{"MERGECONFIG", "FALSE"}};
    RunResult r = RunMedium(medium, options);
    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();

    ASSERT_GE(run->argv.size(), 2u);
    // The JVM options come directly after the launcher, ahead of every property.
    EXPECT_EQ("-Xmx256m", run->argv[1]);
    EXPECT_EQ("x y", Property(*run, "a.b"));
    // The quotes are part of the value and have to survive the splitting of the command line into
    // words.
    EXPECT_EQ("say \"hi\"", Property(*run, "q"));
    EXPECT_EQ("true", Property(*run, "debug"));
    EXPECT_EQ("true", Property(*run, "com.orbelta.mirel.installer.silent"));
    EXPECT_EQ("false", Property(*run, "com.orbelta.install.mergeconfig"));
    EXPECT_EQ("Prod uct", Property(*run, "com.orbelta.application.name"));
    // A description that is not set is left out altogether, unlike jvmdestination, which the
    // default run sends empty.
    EXPECT_EQ("<absent>", Property(*run, "com.orbelta.application.description"));
    EXPECT_EQ("2.0", Property(*run, "com.orbelta.application.version"));
    // A trailing backslash does not swallow what follows.
    EXPECT_EQ("C:\\Apps\\", Property(*run, "com.orbelta.install.jvmdestination"));
    const size_t n = run->argv.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ((std::vector<std::string>{"-jar", ShortPath(medium.Path("setup.jar")), "-x"}),
              std::vector<std::string>(run->argv.end() - 3, run->argv.end()));
}

TEST(JavaRun, WaitsForTheInstallerOnlyWhenAsked)
{
    // With the wait, the installer's window naming "javaw" is closed by the
    // window watcher, which runs while the setup waits.
    Medium waiting;
    // The window would stay for its whole lifetime if nobody closed it, so the WM_CLOSE in its
    // record is what tells of the watcher.
    waiting.AddFake("jre\\bin\\javaw.exe",
                    {"window=javaw installer|10|10|300|200", "lifetime=8000"});
    waiting.WriteFile("setup.jar", "jar");
    waiting.WriteFile("setup.ini", IniText({{"Setup", "ExitImmediately", "0"}}));
    RunOptions options;
    options.settleMs = 0;
    RunResult r = RunMedium(waiting, options);
    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();
    const auto& ev = run->events;
    EXPECT_NE(ev.end(), std::find(ev.begin(), ev.end(), "WM_CLOSE")) << r.Report();
    EXPECT_NE(ev.end(), std::find(ev.begin(), ev.end(), "exit 0")) << r.Report();

    // Without it (the default) the setup is gone while the installer runs.
    Medium leaving;
    // Runs longer than the settling time below, so it is still at work when the record is read. No
    // INI file is written, which leaves the default of not waiting in force.
    leaving.AddFake("jre\\bin\\javaw.exe", {"sleep=4000"});
    leaving.WriteFile("setup.jar", "jar");
    options.settleMs = 1500;  // long enough to see it start, not to see it end
    // Assigning r replaces the fakes that run and ev refer to. The launcher is looked up again on
    // the next line, and ev must not be used from here on.
    r = RunMedium(leaving, options);
    run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();
    EXPECT_EQ(run->events.end(), std::find(run->events.begin(), run->events.end(), "exit 0"))
        << r.Report();
}

TEST(JavaRun, DriveItemsForHardDiskEmptyCdRomAndNetworkDrive)
{
    if (!IsWine())
        GTEST_SKIP() << "adds drives through Wine's mount manager";
    // Z: is Wine's view of the Linux root, so the folders are made through it.
    const std::string base = "/tmp/java-drives-" + std::to_string(GetCurrentProcessId());
    // The same folder in two notations: base is the Linux path the drives are mapped to, winBase
    // the one for Windows calls, such as Z:\tmp\java-drives-1234. The process id keeps the folders
    // of separate test processes apart.
    std::string winBase = "Z:" + base;
    std::replace(winBase.begin(), winBase.end(), '/', '\\');
    ASSERT_TRUE(CreateDirectoryA(winBase.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((winBase + "\\share").c_str(), nullptr));
    {
        // Wine keeps the label of a folder drive in this file at its root.
        HANDLE f = CreateFileA((winBase + "\\share\\.windows-label").c_str(), GENERIC_WRITE, 0,
                               nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        DWORD written = 0;
        WriteFile(f, "Share", 5, &written, nullptr);
        CloseHandle(f);
    }

    Medium medium;
    medium.AddFake("jre\\bin\\javaw.exe");
    medium.WriteFile("setup.jar", "jar");
    // Declared outside the block so that the result outlives the drives, which are needed for the
    // run alone.
    RunResult r;
    bool cdRomNotReady = false;
    {
        WineDrives drives;
        // This folder is never created, which makes the drive one without a medium.
        ASSERT_TRUE(drives.Add('D', DRIVE_CDROM, base + "/no-medium"));
        ASSERT_TRUE(drives.Add('Y', DRIVE_REMOTE, base + "/share"));
        ULARGE_INTEGER a, t, fr;
        // Puts the question to the same drive while it exists, as the answer decides which status
        // is expected below. GetLastError is read directly after the failed call, before another
        // call can change it.
        cdRomNotReady = !GetDiskFreeSpaceExA("D:\\", &a, &t, &fr) && GetLastError() == ERROR_NOT_READY;
        r = RunMedium(medium);
    }
    // The order is fixed: RemoveDirectory takes empty folders only, so the label file goes first,
    // then share, then its parent.
    DeleteFileA((winBase + "\\share\\.windows-label").c_str());
    RemoveDirectoryA((winBase + "\\share").c_str());
    RemoveDirectoryA(winBase.c_str());

    const FakeRun* run = Launcher(r);
    ASSERT_NE(nullptr, run) << r.Report();
    const std::string d = "com.orbelta.system.drives.";
    // D and Y were added above, Z is Wine's own view of the Linux root, and the list is in
    // alphabetical order.
    EXPECT_EQ("c|d|y|z", Property(*run, "com.orbelta.system.drives"));
    EXPECT_EQ("harddisk", Property(*run, d + "c.type"));
    EXPECT_NE("0", Property(*run, d + "c.size"));
    EXPECT_EQ("ready", Property(*run, d + "c.status"));
    EXPECT_EQ("0", Property(*run, d + "d.size"));
    EXPECT_EQ("0", Property(*run, d + "d.free"));
    EXPECT_EQ("", Property(*run, d + "d.name"));
    EXPECT_EQ("removeable", Property(*run, d + "d.type"));
    // Windows reports a drive without its medium as not ready; Wine answers
    // "path not found", which counts as ready without figures.
    EXPECT_EQ(cdRomNotReady ? "error" : "ready", Property(*run, d + "d.status"));
    EXPECT_EQ("network", Property(*run, d + "y.type"));
    // The label file says Share, but the property is expected in capitals.
    EXPECT_EQ("SHARE", Property(*run, d + "y.name"));

    // The five items of one drive come together, drive by drive.
    std::string order;
    // Collects the drive letter of each item. The prefix is 2 + 26 = 28 characters long, so the
    // letter is at index 28. The list property itself does not match, because an equals sign
    // follows "drives" there and not a dot.
    for (const std::string& arg : run->argv)
        if (arg.compare(0, 2 + d.size(), "-D" + d) == 0)
            order += arg[2 + d.size()];
    // Five letters in a row for each of the four drives; items mixed between drives would break up
    // the runs.
    EXPECT_EQ("cccccdddddyyyyyzzzzz", order);
}
