/*
 * Checks the rules that pick one Java runtime out of several found ones, using made-up data in
 * place of a registry or disk. Version texts, file versions, release files and PE headers are
 * turned into a JavaVersion and a JavaArch; these fill RuntimeCandidate records, which are merged
 * by home and then ranked against a RuntimeRequirement. The helpers at the top build candidates
 * and requirements and reduce results to short strings, so that a failed case prints something
 * readable. ChooseRuntime returns an index and also writes a verdict into the candidates, so the
 * checks on verdicts depend on which call ran last.
 */
#include "java/RuntimeRules.h"

#include <gtest/gtest.h>

namespace {

// Joins the four numbers as feature.interim.update.build, so one string comparison covers them
// all, the build included, which JavaVersionText leaves out.
std::string Tuple(const JavaVersion& v)
{
    if (!v.Known())
        return "unknown";
    return std::to_string(v.feature) + "." + std::to_string(v.interim) + "." +
           std::to_string(v.update) + "." + std::to_string(v.build);
}

// A real candidate: its home holds the launchers and a release file with the
// version and architecture given.
RuntimeCandidate Candidate(const std::string& origin, const std::string& version,
                           const std::string& arch, unsigned families, bool machine = true)
{
    // The home is derived from the origin, so candidates with different origins stand for
    // different folders.
    RuntimeCandidate c;
    c.home = "C:\\Java\\" + origin;
    c.origin = origin;
    c.families = families;
    c.machine = machine;
    // With both launchers present the candidate counts as a live installation; tests clear these
    // flags to make a stale one.
    c.hasJava = c.hasJavaw = true;
    ReleaseFacts release;
    release.version = version;
    release.arch = arch;
    // Version and architecture go in through the release file path, not straight into the fields,
    // so they are parsed as in a real run. An empty version text leaves the version unknown.
    ApplyRelease(c, release);
    return c;
}

// Defaults describe the least demanding request: any vendor, a JRE, no fixed architecture. The
// build part of the required version is fixed at 0.
RuntimeRequirement Require(int major, int minor, bool allowHigher, const std::string& vendor = "ANY",
                           const std::string& type = "JRE", const std::string& arch = "")
{
    return MakeRuntimeRequirement(major, minor, 0, allowHigher, vendor, type, arch);
}

// Takes the list by value because ChooseRuntime writes verdicts into it; the shared tables stay
// untouched. A negative index means that nothing fitted and becomes "none"; otherwise the origin
// names the winner.
std::string Chosen(std::vector<RuntimeCandidate> candidates, const RuntimeRequirement& req,
                   bool windows64 = true)
{
    const int i = ChooseRuntime(candidates, req, windows64);
    return i < 0 ? "none" : candidates[static_cast<size_t>(i)].origin;
}

}  // namespace

// Old and new numbering must land on one scale, or Java 8 written as 1.8 would rank below Java 9
// for the wrong reason and 8.0.392 would look like another release.
TEST(RuntimeVersions, EveryEraOnOneScale)
{
    // In the old form the leading 1 is dropped: 1.8.0_392-b08 gives feature 8, interim 0, update
    // 392, build 8. Missing parts are 0, a fifth number is ignored, and a prefix such as "zulu-"
    // is skipped. One oversized part makes the whole version unknown, as in 17.123456.
    const struct {
        const char* text;
        const char* tuple;
    } cases[] = {
        {"1.4.2_05", "4.2.5.0"},
        {"1.8.0_392", "8.0.392.0"},
        {"1.8.0_392-b08", "8.0.392.8"},
        {"8.0.392.8", "8.0.392.8"},  // the Java 8 keys of the Temurin installer
        {"9", "9.0.0.0"},
        {"11.0.21+9", "11.0.21.9"},
        {"11.0.21+9-LTS", "11.0.21.9"},
        {"17.0.9", "17.0.9.0"},
        {"17.0.9.9", "17.0.9.9"},
        {"21", "21.0.0.0"},
        {"1.8", "8.0.0.0"},
        {"1.5.0", "5.0.0.0"},
        {"j2re1.4.2_03", "4.2.3.0"},
        {"jdk1.3.1", "3.1.0.0"},
        {"zulu-11", "11.0.0.0"},
        {"zulu-17-jre", "17.0.0.0"},
        {"jdk-8", "8.0.0.0"},
        {"jre-21", "21.0.0.0"},
        {"21-ea+35", "21.0.0.0"},
        {"11.0.21.9.1", "11.0.21.9"},
        // Malformed: unknown, or a plain small number; never a high rank.
        {"", "unknown"},
        {"no digits", "unknown"},
        {"99999999999999999999", "unknown"},
        {"20231015", "unknown"},
        {"1000", "unknown"},
        {"1.1000", "unknown"},
        {"17.123456", "unknown"},
        {"1.8.0_9999999", "unknown"},
        {"11+9999999", "unknown"},
        {"1..8", "1.0.0.0"},
        {"1.", "1.0.0.0"},
        {"_+-b.", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tuple, Tuple(ParseJavaVersion(c.text))) << c.text;

    // The empty text comes first because an unknown version ranks below a known one. A missing
    // build counts as 0, so 11.0.21 stands before 11.0.21+9. Entries must stay strictly ascending,
    // since equal neighbours would fail.
    const char* ascending[] = {"",        "1.3.1",     "1.4.2",   "1.4.2_05", "1.5.0",
                               "1.8",     "1.8.0_392", "8.0.392.8.1x", "9", "11.0.21",
                               "11.0.21+9", "17",      "17.0.9",  "21"};
    // Compares neighbours; stopping at i + 1 keeps the second index inside the array, so 14
    // entries give 13 pairs.
    for (size_t i = 0; i + 1 < sizeof ascending / sizeof *ascending; ++i) {
        const JavaVersion lower = ParseJavaVersion(ascending[i]);
        const JavaVersion higher = ParseJavaVersion(ascending[i + 1]);
        EXPECT_LT(CompareJavaVersions(lower, higher), 0) << ascending[i] << " < " << ascending[i + 1];
        // The reversed call shows that the order is consistent whichever side comes first.
        EXPECT_GT(CompareJavaVersions(higher, lower), 0) << ascending[i + 1] << " > " << ascending[i];
    }
    EXPECT_EQ(0, CompareJavaVersions(ParseJavaVersion("1.8.0_392-b08"), ParseJavaVersion("8.0.392.8")));

    // The text meant for messages drops the build: 11.0.21+9 reads 11.0.21. An unknown version
    // gives an empty text.
    EXPECT_EQ("11.0.21", JavaVersionText(ParseJavaVersion("11.0.21+9")));
    EXPECT_EQ("8.0.392", JavaVersionText(ParseJavaVersion("1.8.0_392")));
    EXPECT_EQ("", JavaVersionText(ParseJavaVersion("x")));
}

TEST(RuntimeVersions, FileVersionsAndRequiredVersions)
{
    // Java 8 and older count the update in tens in java.exe's version.
    EXPECT_EQ("8.0.392.8", Tuple(JavaVersionFromFileVersion(8, 0, 3920, 8)));
    // For newer releases the third number is the update itself. Dividing it by ten, as 3920
    // becomes 392 for Java 8, would turn this 9 into 0.
    EXPECT_EQ("17.0.9.0", Tuple(JavaVersionFromFileVersion(17, 0, 9, 0)));
    // All zeros and all 65535 are taken as no version at all, so such a file cannot rank lowest or
    // highest by accident.
    EXPECT_EQ("unknown", Tuple(JavaVersionFromFileVersion(0, 0, 0, 0)));
    EXPECT_EQ("unknown", Tuple(JavaVersionFromFileVersion(65535, 65535, 65535, 65535)));

    const struct {
        int major, minor, build;
        const char* tuple;
    } required[] = {
        {1, 8, 0, "8.0.0.0"}, {1, 4, 2, "4.2.0.0"}, {17, 0, 0, "17.0.0.0"},
        {17, -1, -1, "17.0.0.0"},  // keys left out read as -1
        {11, 0, 5, "11.0.5.0"}, {-1, -1, -1, "0.0.0.0"},
    };
    for (const auto& r : required)
        EXPECT_EQ(r.tuple, Tuple(RequiredJavaVersion(r.major, r.minor, r.build)))
            << r.major << "." << r.minor << "." << r.build;
}

TEST(RuntimeRelease, ReadsTheKeysItNeedsAndNothingElse)
{
    // Line ends are CRLF here and the quotes are stripped from the values; keys that are not
    // needed, such as MODULES, are passed over.
    const ReleaseFacts quoted = ParseReleaseFile(
        "IMPLEMENTOR=\"Eclipse Adoptium\"\r\nJAVA_VERSION=\"17.0.9\"\r\n"
        "JAVA_RUNTIME_VERSION=\"17.0.9+9\"\r\nOS_ARCH=\"amd64\"\r\nMODULES=\"java.base\"\r\n");
    EXPECT_EQ("Eclipse Adoptium", quoted.implementor);
    EXPECT_EQ("17.0.9", quoted.version);
    EXPECT_EQ("17.0.9+9", quoted.runtimeVersion);
    EXPECT_EQ("amd64", quoted.arch);

    // Unquoted values work too, blanks around them are trimmed, and a key that is absent leaves
    // its field empty.
    const ReleaseFacts plain = ParseReleaseFile("JAVA_VERSION=1.8.0_392\nOS_ARCH= x86 \n");
    EXPECT_EQ("1.8.0_392", plain.version);
    EXPECT_EQ("x86", plain.arch);
    EXPECT_EQ("", plain.implementor);

    // Keys count only whole and at the start of a line.
    const ReleaseFacts near = ParseReleaseFile("IMPLEMENTOR_VERSION=\"x\"\nXJAVA_VERSION=9\n"
                                               " OS_ARCH=x86\nJAVA_VERSION=\"11\"");
    EXPECT_EQ("", near.implementor);
    // The last line has no line end and is still read; the 9 of XJAVA_VERSION did not get in
    // first.
    EXPECT_EQ("11", near.version);
    EXPECT_EQ("", near.arch);

    // An unclosed quote runs to the end of its line.
    EXPECT_EQ("21", ParseReleaseFile("JAVA_VERSION=\"21\nOS_ARCH=aarch64").version);
    EXPECT_EQ("aarch64", ParseReleaseFile("JAVA_VERSION=\"21\nOS_ARCH=aarch64").arch);

    // The explicit length 9 keeps the zero bytes in the text, where a plain literal would end at
    // the first one. The others lack an equals sign, differ in case, sit behind a comment sign or
    // hold nothing but separators.
    for (const std::string& garbage :
         {std::string(), std::string("\0\0\xff=\"\n=\n\"", 9), std::string("JAVA_VERSION"),
          std::string("java_version=17\n# JAVA_VERSION=9"), std::string(5000, '=')}) {
        const ReleaseFacts f = ParseReleaseFile(garbage);
        EXPECT_EQ("", f.version);
        EXPECT_EQ("", f.arch);
    }
}

TEST(RuntimeArch, NamesAndPeHeaders)
{
    // Several spellings map to one value, and ArchText gives back a single one, so x86_64 comes
    // out as amd64. An unrecognised name is Unknown, whose text is empty.
    EXPECT_EQ(JavaArch::X64, ArchFromText("amd64"));
    EXPECT_EQ(JavaArch::X64, ArchFromText("x86_64"));
    EXPECT_EQ(JavaArch::X86, ArchFromText("i586"));
    EXPECT_EQ(JavaArch::Arm64, ArchFromText("aarch64"));
    EXPECT_EQ(JavaArch::Unknown, ArchFromText("sparc"));
    EXPECT_EQ("amd64", ArchText(JavaArch::X64));
    EXPECT_EQ("", ArchText(JavaArch::Unknown));

    // Builds the smallest header the reader accepts: "MZ", the header offset 0x80 stored at 0x3C,
    // the signature at 0x80, and the machine number at 0x84, low byte first, so 0x64 0x86 reads as
    // 0x8664.
    std::string pe(0x100, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = static_cast<char>(0x80);
    // The length 4 is needed: without it the string would stop after "PE", and replacing four
    // bytes by two would shift everything behind.
    pe.replace(0x80, 4, std::string("PE\0\0", 4));
    pe[0x84] = static_cast<char>(0x64);
    pe[0x85] = static_cast<char>(0x86);
    EXPECT_EQ(0x8664u, PeMachineOf(pe));
    EXPECT_EQ(JavaArch::X64, ArchFromPeMachine(PeMachineOf(pe)));
    EXPECT_EQ(0u, PeMachineOf(pe.substr(0, 0x84)));  // cut inside the header
    // Byte 0x3F is the top byte of the 32-bit offset, which becomes 0xFF000080; the reader must
    // check it against the size before following it.
    std::string far = pe;
    far[0x3F] = static_cast<char>(0xFF);  // e_lfanew beyond the bytes
    EXPECT_EQ(0u, PeMachineOf(far));
    // Too short to hold the offset field; the next case is long enough but has no "MZ".
    EXPECT_EQ(0u, PeMachineOf("MZ"));
    EXPECT_EQ(0u, PeMachineOf(std::string(0x100, 'x')));
}

TEST(RuntimeVendors, NamesFamiliesAndLayouts)
{
    // An empty vendor means the same as "any", and case does not matter. One name can cover
    // several families, as ibm does, and an unknown name gives no family bit.
    EXPECT_EQ(kAllFamilies, FamiliesOfVendor("any"));
    EXPECT_EQ(kAllFamilies, FamiliesOfVendor(""));
    EXPECT_EQ(static_cast<unsigned>(kFamilyJavaSoft), FamiliesOfVendor("Sun"));
    EXPECT_EQ(static_cast<unsigned>(kFamilyIbm | kFamilySemeru), FamiliesOfVendor("ibm"));
    EXPECT_EQ(static_cast<unsigned>(kFamilyTemurin), FamiliesOfVendor("Temurin"));
    EXPECT_EQ(0u, FamiliesOfVendor("Nobody"));

    // A vendor's own keys name it, not the JavaSoft keys it adds.
    EXPECT_EQ("Eclipse Adoptium", VendorNameOf(kFamilyJavaSoft | kFamilyTemurin));
    EXPECT_EQ("Oracle", VendorNameOf(kFamilyJavaSoft));

    unsigned count = 0;
    const RegistryLayout* layouts = RegistryLayouts(count);
    // A change in the number of layouts has to be repeated here.
    ASSERT_EQ(18u, count);
    for (unsigned i = 0; i < count; ++i) {
        // A find result of 0 means that the key begins with Software\, so it is relative to a
        // registry root.
        EXPECT_EQ(0u, std::string(layouts[i].key).find("Software\\")) << layouts[i].key;
        // A suffix is either empty or brings its own leading backslash.
        EXPECT_TRUE(!*layouts[i].suffix || layouts[i].suffix[0] == '\\') << layouts[i].key;
    }

    // 32-bit Windows never sees a view flag; 64-bit Windows reads both views.
    const RegistrySource* old = RegistrySources(false, count);
    // ASSERT ends the test before the lines below index past a shorter table.
    ASSERT_EQ(2u, count);
    EXPECT_TRUE(old[0].machine && old[0].view == 0 && old[0].arch == JavaArch::X86);
    EXPECT_TRUE(!old[1].machine && old[1].view == 0);
    // The call overwrites count. The order is the 64-bit machine view, the 32-bit machine view,
    // then the user's root, which needs no view flag.
    const RegistrySource* now = RegistrySources(true, count);
    ASSERT_EQ(3u, count);
    EXPECT_TRUE(now[0].machine && now[0].view == kView64 && now[0].arch == JavaArch::X64);
    EXPECT_TRUE(now[1].machine && now[1].view == kView32 && now[1].arch == JavaArch::X86);
    EXPECT_TRUE(!now[2].machine && now[2].view == 0);

    // The folder name may carry an ending, as in javapath_target_1234; an ordinary home under the
    // Java folder is no stub.
    EXPECT_TRUE(IsLauncherStub("C:\\Program Files\\Common Files\\Oracle\\Java\\javapath"));
    EXPECT_TRUE(IsLauncherStub("C:\\ProgramData\\Oracle\\Java\\javapath_target_1234"));
    EXPECT_FALSE(IsLauncherStub("C:\\Program Files\\Java\\jre1.8.0_392"));
}

TEST(RuntimeCandidates, TheReleaseFileTellsBestAndOneHomeIsOneCandidate)
{
    // The registry's version and view until the release file tells better.
    RuntimeCandidate c;
    c.version = ParseJavaVersion("17.0.9.9");
    c.arch = JavaArch::X86;
    c.families = kFamilyTemurin;
    // Empty facts keep the version and architecture already known, yet the call still fills in the
    // vendor, taken from the family.
    ApplyRelease(c, ReleaseFacts());
    EXPECT_EQ("17.0.9.9", Tuple(c.version));
    EXPECT_EQ(JavaArch::X86, c.arch);
    EXPECT_EQ("Eclipse Adoptium", c.vendor);

    // JAVA_VERSION gives 17.0.10 and the runtime version adds its build 7, making 17.0.10.7. The
    // file's architecture and implementor replace the earlier X86 and family name.
    ApplyRelease(c, ParseReleaseFile("JAVA_VERSION=\"17.0.10\"\nJAVA_RUNTIME_VERSION=\"17.0.10+7\"\n"
                                     "OS_ARCH=\"amd64\"\nIMPLEMENTOR=\"Azul Systems, Inc.\"\n"));
    EXPECT_EQ("17.0.10.7", Tuple(c.version));
    EXPECT_EQ(JavaArch::X64, c.arch);
    EXPECT_EQ("Azul Systems, Inc.", c.vendor);
    // A runtime version of another release leaves the build alone.
    ApplyRelease(c, ParseReleaseFile("JAVA_VERSION=\"21\"\nJAVA_RUNTIME_VERSION=\"17.0.10+7\"\n"));
    EXPECT_EQ("21.0.0.0", Tuple(c.version));

    // Entries 0, 1 and 3 name one folder in different case, as Windows paths allow; entry 2 is
    // another folder.
    std::vector<RuntimeCandidate> in(4);
    in[0].home = "C:\\Java\\jre8";
    in[0].version = ParseJavaVersion("1.8");
    in[0].families = kFamilyJavaSoft;
    in[1].home = "C:\\Java\\JRE8";
    in[1].version = ParseJavaVersion("1.8.0_392");
    in[1].families = kFamilyTemurin;
    in[1].machine = true;
    in[1].arch = JavaArch::X64;
    in[2].home = "C:\\Java\\other";
    in[3].home = "c:\\java\\jre8";
    in[3].version = ParseJavaVersion("1.8.0_1");
    in[3].arch = JavaArch::X86;
    std::vector<RuntimeCandidate> list;
    for (const RuntimeCandidate& each : in)
        AddRuntimeCandidate(list, each);
    ASSERT_EQ(2u, list.size());
    // The merged entry keeps the spelling and position of the first find, while families are added
    // together.
    EXPECT_EQ("C:\\Java\\jre8", list[0].home);
    EXPECT_EQ("8.0.392.0", Tuple(list[0].version));
    EXPECT_EQ(static_cast<unsigned>(kFamilyJavaSoft | kFamilyTemurin), list[0].families);
    EXPECT_TRUE(list[0].machine);
    // An architecture once known stays: the later X86 does not replace it.
    EXPECT_EQ(JavaArch::X64, list[0].arch);
    EXPECT_EQ("C:\\Java\\other", list[1].home);
}

TEST(RuntimeChoice, CandidateSetsToTheChosenOne)
{
    const RuntimeCandidate temurin17 = Candidate("temurin17", "17.0.9", "amd64", kFamilyTemurin);
    const RuntimeCandidate liberica17x86 = Candidate("liberica17x86", "17.0.9", "x86", kFamilyLiberica);
    const RuntimeCandidate zulu11user = Candidate("zulu11user", "11.0.21", "amd64", kFamilyZulu, false);
    const RuntimeCandidate zulu11machine = Candidate("zulu11machine", "11.0.21", "amd64", kFamilyZulu);
    const RuntimeCandidate oracle8 = Candidate("oracle8", "1.8.0_392", "x86", kFamilyJavaSoft);
    const RuntimeCandidate oracle21 = Candidate("oracle21", "21.0.1", "amd64", kFamilyJavaSoft);
    RuntimeCandidate jdk11 = Candidate("jdk11", "11.0.2", "amd64", kFamilyMicrosoft);
    jdk11.hasJavac = true;
    // Given a higher version than the usable candidates it is tested with, so it would win if its
    // missing launchers were overlooked. The stub below is built to tempt in the same way.
    RuntimeCandidate stale = Candidate("stale21", "21.0.2", "amd64", kFamilyJavaSoft);
    stale.hasJava = stale.hasJavaw = false;
    RuntimeCandidate stub = Candidate("stub", "21.0.2", "amd64", kFamilyJavaSoft);
    stub.home = "C:\\Program Files\\Common Files\\Oracle\\Java\\javapath";
    // Belongs to every family and has both launchers, so its unknown version is the one thing left
    // to rule it out.
    const RuntimeCandidate unknown = Candidate("unknown", "", "amd64", kAllFamilies);
    const RuntimeCandidate javaOnly = [] {
        RuntimeCandidate c = Candidate("javaOnly", "17.0.1", "amd64", kFamilySapMachine);
        c.hasJavaw = false;
        return c;
    }();

    // Losers are often listed first, so that taking the first entry would fail. Version decides
    // first, then 64-bit on 64-bit Windows, then the machine root. With Require(-1, -1, false) the
    // ban on higher versions has no effect: Java 11 beats Java 8 although the minimum is 0.0.0.0.
    const struct {
        const char* what;
        std::vector<RuntimeCandidate> set;
        RuntimeRequirement req;
        bool windows64;
        const char* chosen;
    } cases[] = {
        {"highest version wins across eras", {oracle8, zulu11user, temurin17}, Require(1, 8, true),
         true, "temurin17"},
        {"at equal version 64-bit wins on 64-bit Windows", {liberica17x86, temurin17},
         Require(17, 0, true), true, "temurin17"},
        {"... and the first found on 32-bit Windows, where 64-bit cannot run",
         {liberica17x86, temurin17}, Require(17, 0, true), false, "liberica17x86"},
        {"an architecture required", {temurin17, liberica17x86}, Require(17, 0, true, "ANY", "JRE", "x86"),
         true, "liberica17x86"},
        {"then the machine root over the user's", {zulu11user, zulu11machine}, Require(11, 0, true),
         true, "zulu11machine"},
        {"AllowHigherVersions=0 takes only the required feature release", {temurin17, zulu11user, oracle8},
         Require(11, 0, false), true, "zulu11user"},
        {"... any update of it", {zulu11user}, Require(11, 0, false), true, "zulu11user"},
        {"1.8 means 8", {oracle8, temurin17}, Require(1, 8, false), true, "oracle8"},
        {"below the requirement", {oracle8, zulu11user}, Require(17, 0, true), true, "none"},
        {"a vendor named keeps to its keys", {temurin17, oracle21, zulu11user}, Require(1, 8, true, "SUN"),
         true, "oracle21"},
        {"a vendor of today by name", {temurin17, oracle21, zulu11user}, Require(1, 8, true, "Azul"),
         true, "zulu11user"},
        {"JDK needs javac", {temurin17, jdk11}, Require(11, 0, true, "ANY", "JDK"), true, "jdk11"},
        {"stale homes and stubs never count", {stale, stub, oracle8}, Require(1, 8, true), true, "oracle8"},
        {"an unknown version never counts", {unknown}, Require(-1, -1, true), true, "none"},
        {"java.exe alone is enough", {javaOnly}, Require(17, 0, false), true, "javaOnly"},
        {"no version required takes any", {oracle8, zulu11user}, Require(-1, -1, false), true,
         "zulu11user"},
        {"nothing at all", {}, Require(1, 8, true), true, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, Chosen(c.set, c.req, c.windows64)) << c.what;
}

TEST(RuntimeChoice, EveryCandidateHasAVerdictAndTheMessageNamesTheHighest)
{
    std::vector<RuntimeCandidate> set = {
        Candidate("zulu11", "11.0.21", "amd64", kFamilyZulu),
        Candidate("oracle8", "1.8.0_392", "x86", kFamilyJavaSoft),
        Candidate("temurin17", "17.0.9", "amd64", kFamilyTemurin),
    };
    // Without launchers the entry is reported as Stale, although its Java 8 is also below the
    // required 11: staleness is judged first.
    set[1].hasJava = set[1].hasJavaw = false;
    const RuntimeRequirement req = Require(11, 0, true);
    ASSERT_EQ(2, ChooseRuntime(set, req, true));
    // Passed marks a candidate that met the requirement but lost to a better one, here 11.0.21
    // against 17.0.9.
    EXPECT_EQ(RuntimeVerdict::Passed, set[0].verdict);
    EXPECT_EQ(RuntimeVerdict::Stale, set[1].verdict);
    EXPECT_EQ(RuntimeVerdict::Chosen, set[2].verdict);
    EXPECT_EQ(std::string("taken: the best that meets the requirement"), VerdictText(set[2].verdict));

    const RuntimeRequirement high = Require(21, 0, true);
    // A new choice on the same list replaces the earlier verdicts, so entry 2 goes from Chosen to
    // Below.
    EXPECT_EQ(-1, ChooseRuntime(set, high, true));
    EXPECT_EQ(RuntimeVerdict::Below, set[2].verdict);
    // The lambda runs the choice before reading the verdict. With higher versions not allowed, 17
    // fails against 11 for its feature release, not for being too low.
    EXPECT_EQ(RuntimeVerdict::OtherFeature, [&] {
        ChooseRuntime(set, Require(11, 0, false), true);
        return set[2].verdict;
    }());
    // The minimum is left out of account here: 17.0.9 is too old for 21, but it is what the
    // message should report as found.
    EXPECT_EQ(2, HighestRuntime(set, high, true));
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 17.0.9.\n"
              "For proper setup execution, version 21.0.0 (or higher) is required",
              RuntimeNotFoundText(set[2].version, high.minimum, true));
    // The requirement 1.8 is shown as 8.0.0, and "(or higher)" appears just when the last argument
    // is true.
    EXPECT_EQ("Setup detected a Java(TM) Virtual Machine 11.0.21.\n"
              "For proper setup execution, version 8.0.0 is required",
              RuntimeNotFoundText(ParseJavaVersion("11.0.21"), RequiredJavaVersion(1, 8, 0), false));
    // An unknown version selects the other message, in which the requirement is not mentioned.
    EXPECT_EQ("Unable to detect any Java(TM) Virtual Machine. Setup will exit.",
              RuntimeNotFoundText(JavaVersion(), high.minimum, true));
    // Only runtimes of the required vendor are named.
    EXPECT_EQ(0, HighestRuntime(set, Require(21, 0, true, "zulu"), true));
    EXPECT_EQ(-1, HighestRuntime(set, Require(21, 0, true, "SapMachine"), true));

    // Facts are plain texts: the version without its build, and the vendor name derived from the
    // family, since this candidate's release data had no implementor.
    const RuntimeFacts facts = FactsOf(set[2]);
    EXPECT_EQ("17.0.9", facts.version);
    EXPECT_EQ("Eclipse Adoptium", facts.vendor);
    EXPECT_EQ("amd64", facts.arch);
}
