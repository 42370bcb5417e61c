/*
 * Turns raw facts about Java homes (key names, file bytes, release text) into comparable versions
 * and architectures, then picks one home against a requirement. The registry tables say where to
 * look and which family a find belongs to. AddRuntimeCandidate merges finds of one home and keeps
 * the higher version, while ApplyRelease overwrites it, so merging belongs before the release file
 * is applied. ChooseRuntime and HighestRuntime both judge through Judge, the first with the
 * version rules and the second without them. Nothing here keeps state between calls; the tables
 * are constant.
 */
#include "java/RuntimeRules.h"

#include "java/JavaRules.h"

#include <cstring>

namespace {

// Changes only A to Z, whatever the locale; bytes of other letters in a path or vendor name pass
// unchanged.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The carriage return counts as blank so that ReleaseValue, which splits lines at LF alone, can
// also read CR LF text.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// text equals word without regard to case; word is lower case.
bool Is(const std::string& text, const char* word)
{
    // The loop ends with the shorter of the two, and only when both are used up are they equal:
    // "x86" does not match "x86_64".
    std::string::size_type i = 0;
    for (; i < text.size() && word[i]; ++i)
        if (AsciiLower(text[i]) != word[i])
            return false;
    return i == text.size() && !word[i];
}

// Reads the digits at p (at most maxDigits of them, else the text is no
// version); p moves past them.
bool ReadNumber(const char*& p, int maxDigits, int& value)
{
    value = 0;
    // Leading zeros count as digits, so "05" uses two and gives 5. With kNumberDigits the largest
    // value is 99999, which fits an int. On failure p may stand inside the number, so callers give
    // up the whole text.
    int digits = 0;
    for (; IsDigit(*p); ++p) {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (*p - '0');
    }
    return digits > 0;
}

// A number beyond five digits, or a feature release beyond three, is
// garbage rather than a version that should rank high.
const int kNumberDigits = 5;

bool Is64Bit(JavaArch arch)
{
    return arch == JavaArch::X64 || arch == JavaArch::Arm64;
}

}  // namespace

// --- Versions ------------------------------------------------------------------

JavaVersion ParseJavaVersion(const std::string& text)
{
    // Each refusal below returns this default, whose feature of -1 means unknown, rather than a
    // half-read version.
    const JavaVersion none;
    const char* p = text.c_str();
    // The old folder names carry a digit in their prefix.
    const std::string head = Lower(text.substr(0, 5));
    // Without this skip "j2re1.4.2_05" would be read from the 2 of its prefix and come out as
    // feature 2.
    if (head.compare(0, 4, "j2re") == 0)
        p += 4;
    else if (head == "j2sdk")
        p += 5;
    // A zero byte inside the text ends it.
    while (*p && !IsDigit(*p))
        ++p;

    int fields[4] = {0, 0, 0, 0};
    int count = 0;
    // Fields past the fourth are read but dropped, so that p still reaches the suffix. A dot with
    // no digit after it ends the number.
    for (;;) {
        int value = 0;
        if (!ReadNumber(p, kNumberDigits, value))
            return none;
        if (count < 4)
            fields[count++] = value;
        if (p[0] != '.' || !IsDigit(p[1]))
            break;
        ++p;
    }
    // -1 tells a missing underscore from "_0", because only a missing one lets a fourth number
    // serve as the update below.
    int underscore = -1;
    if (p[0] == '_' && IsDigit(p[1]) && !ReadNumber(++p, kNumberDigits, underscore))
        return none;
    int build = 0;
    // Both "+9" and "-b08" carry a build, 9 and 8. Any other suffix, such as "-ea", leaves it at
    // 0.
    if ((p[0] == '+' && IsDigit(p[1])) || (p[0] == '-' && AsciiLower(p[1]) == 'b' && IsDigit(p[2]))) {
        p += p[0] == '+' ? 1 : 2;
        if (!ReadNumber(p, kNumberDigits, build))
            return none;
    }

    JavaVersion v;
    const int* f = fields;
    // 1.x.y_z: feature x, interim y, update z.
    const bool old = fields[0] == 1 && count >= 2;
    // Steps over the leading 1: "1.8.0_392" has the fields 1, 8, 0, 0, so f now starts at 8 and
    // the update comes from the underscore.
    if (old)
        ++f;
    v.feature = f[0];
    v.interim = f[1];
    v.update = old ? (underscore >= 0 ? underscore : f[2]) : f[2];
    v.build = !old && count >= 4 ? fields[3] : build;
    return v.feature > 999 ? none : v;
}

JavaVersion JavaVersionFromFileVersion(unsigned a, unsigned b, unsigned c, unsigned d)
{
    // Java 8 and older: 8.0.3920.8 is update 392.
    if (a <= 8)
        c /= 10;
    // Feature 0 and numbers beyond the limits of ParseJavaVersion leave the version unknown. They
    // are checked while still unsigned, so the casts below cannot overflow; c is checked after its
    // division.
    JavaVersion v;
    if (a == 0 || a > 999 || b > 99999 || c > 99999 || d > 99999)
        return v;
    v.feature = static_cast<int>(a);
    v.interim = static_cast<int>(b);
    v.update = static_cast<int>(c);
    v.build = static_cast<int>(d);
    return v;
}

int CompareJavaVersions(const JavaVersion& a, const JavaVersion& b)
{
    // Fields stand in order of weight and the first difference decides, so 8.0.392 is below
    // 11.0.1. The -1 of an unknown version loses at the first field.
    const int left[] = {a.feature, a.interim, a.update, a.build};
    const int right[] = {b.feature, b.interim, b.update, b.build};
    for (int i = 0; i < 4; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

std::string JavaVersionText(const JavaVersion& v)
{
    // The build is left out of the text, so two builds of 11.0.21 read alike.
    if (!v.Known())
        return std::string();
    return std::to_string(v.feature) + "." + std::to_string(v.interim) + "." +
           std::to_string(v.update);
}

JavaVersion RequiredJavaVersion(int major, int minor, int build)
{
    // Keys left out become 0 before major is tested. With all three left out the result is 0.0.0,
    // a known version that Judge treats as no requirement.
    major = major < 0 ? 0 : major;
    minor = minor < 0 ? 0 : minor;
    build = build < 0 ? 0 : build;
    JavaVersion v;
    // 1, 4, 2 gives 4.2.0, while 17, 0, 9 gives 17.0.9. The build field stays 0, so a candidate is
    // not turned down for its build.
    v.feature = major == 1 ? minor : major;
    v.interim = major == 1 ? build : minor;
    v.update = major == 1 ? 0 : build;
    return v;
}

// --- Architecture -----------------------------------------------------------------

JavaArch ArchFromText(const std::string& text)
{
    // Names must be lower case here, since Is lowers only the text it is given.
    static const struct {
        const char* name;
        JavaArch arch;
    } names[] = {
        {"x86", JavaArch::X86},   {"i386", JavaArch::X86},     {"i486", JavaArch::X86},
        {"i586", JavaArch::X86},  {"i686", JavaArch::X86},     {"amd64", JavaArch::X64},
        {"x86_64", JavaArch::X64}, {"x64", JavaArch::X64},     {"aarch64", JavaArch::Arm64},
        {"arm64", JavaArch::Arm64},
    };
    for (const auto& n : names)
        if (Is(text, n.name))
            return n.arch;
    return JavaArch::Unknown;
}

std::string ArchText(JavaArch arch)
{
    // Indexed by the enum's value, so the entries must keep the order of JavaArch.
    static const char* const names[] = {"", "x86", "amd64", "aarch64"};
    return names[static_cast<int>(arch)];
}

JavaArch ArchFromPeMachine(unsigned machine)
{
    // The 0 that PeMachineOf returns for no header ends up as Unknown.
    return machine == 0x014C   ? JavaArch::X86
           : machine == 0x8664 ? JavaArch::X64
           : machine == 0xAA64 ? JavaArch::Arm64
                               : JavaArch::Unknown;
}

unsigned PeMachineOf(const std::string& head)
{
    // Read as unsigned, since a plain char of 0x80 or more could turn negative and spoil the
    // shifts below.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(head.data());
    // The DOS header takes 0x40 bytes; its last four hold the offset of the PE header, low byte
    // first.
    if (head.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return 0;
    const unsigned long offset = b[0x3C] | b[0x3D] << 8 | static_cast<unsigned long>(b[0x3E]) << 16 |
                                 static_cast<unsigned long>(b[0x3F]) << 24;
    // The offset comes from the file and may point anywhere. Testing it against the size first
    // keeps the subtraction from wrapping; the 6 bytes are the signature and the Machine field. An
    // offset of 0x80 thus needs at least 0x86 bytes.
    if (offset > head.size() || head.size() - offset < 6 ||
        std::memcmp(b + offset, "PE\0\0", 4) != 0)
        return 0;
    return b[offset + 4] | b[offset + 5] << 8;
}

// --- The release file of a Java home ---------------------------------------------------

namespace {

// The value of "KEY=" at the start of a line, without blanks, CR and quotes.
std::string ReleaseValue(const std::string& content, const char* start)
{
    // A match counts only at the start of the text or right after a LF; one inside a longer key or
    // a value is passed over and the search goes on. The first line that fits wins.
    std::string::size_type at = 0;
    while ((at = content.find(start, at)) != std::string::npos && at > 0 && content[at - 1] != '\n')
        ++at;
    if (at == std::string::npos)
        return std::string();
    std::string::size_type v = at + std::strlen(start);
    std::string::size_type end = content.find('\n', v);
    if (end == std::string::npos)
        end = content.size();
    // The end is trimmed first, so a trailing CR is gone before the closing quote is looked for.
    while (end > v && IsBlank(content[end - 1]))
        --end;
    while (v < end && IsBlank(content[v]))
        ++v;
    if (v < end && content[v] == '"') {
        ++v;
        // For a value that is a single quote, v has reached end and content[end - 1] is the
        // opening quote again. The test end > v keeps it from being taken twice, which would make
        // the length below negative.
        if (content[end - 1] == '"' && end > v)
            --end;
    }
    return content.substr(v, end - v);
}

}  // namespace

ReleaseFacts ParseReleaseFile(const std::string& content)
{
    static const char* const keys[] = {"JAVA_VERSION=", "JAVA_RUNTIME_VERSION=", "OS_ARCH=",
                                       "IMPLEMENTOR="};
    ReleaseFacts facts;
    // Runs parallel to keys: a new key needs its field at the same place and a higher loop count.
    // A key not found leaves its field empty.
    std::string* const values[] = {&facts.version, &facts.runtimeVersion, &facts.arch,
                                   &facts.implementor};
    for (int i = 0; i < 4; ++i)
        *values[i] = ReleaseValue(content, keys[i]);
    return facts;
}

// --- Vendors and where they register ----------------------------------------------------

const char kAnyVendor[] = "ANY";

unsigned FamiliesOfVendor(const std::string& vendor)
{
    // Lower case for Is. "ibm" covers two families, so it accepts runtimes under the older IBM
    // keys as well as Semeru ones.
    static const struct {
        const char* name;
        unsigned families;
    } names[] = {
        {"any", kAllFamilies},           {"", kAllFamilies},
        {"sun", kFamilyJavaSoft},        {"borland", kFamilyJavaSoft},
        {"inprise", kFamilyJavaSoft},    {"oracle", kFamilyJavaSoft},
        {"javasoft", kFamilyJavaSoft},   {"ibm", kFamilyIbm | kFamilySemeru},
        {"semeru", kFamilySemeru},       {"temurin", kFamilyTemurin},
        {"adoptium", kFamilyTemurin},    {"adoptopenjdk", kFamilyTemurin},
        {"microsoft", kFamilyMicrosoft}, {"zulu", kFamilyZulu},
        {"azul", kFamilyZulu},           {"liberica", kFamilyLiberica},
        {"bellsoft", kFamilyLiberica},   {"sapmachine", kFamilySapMachine},
        {"sap", kFamilySapMachine},
    };
    for (const auto& n : names)
        if (Is(vendor, n.name))
            return n.families;
    // No family bit can match 0, so an unknown vendor name makes Judge turn down every candidate
    // rather than accept all.
    return 0;
}

std::string VendorNameOf(unsigned families)
{
    // In the order of the family bits: a vendor's own keys say more than
    // the JavaSoft keys it may add, which come first.
    static const char* const names[] = {"Oracle",       "IBM",      "Eclipse Adoptium",
                                        "Microsoft",    "IBM",      "Azul Systems",
                                        "BellSoft",     "SAP SE"};
    // Searches from the highest bit down: Temurin with JavaSoft is 4 | 1 = 5, where bit 2 is met
    // first and gives "Eclipse Adoptium".
    for (int bit = 7; bit >= 0; --bit)
        if (families & (1u << bit))
            return names[bit];
    return std::string();
}

const RegistrySource* RegistrySources(bool windows64, unsigned& count)
{
    // The first three for 64-bit Windows, the last two otherwise.
    static const RegistrySource sources[] = {
        {true, kView64, JavaArch::X64, "HKLM (64-bit) "},
        {true, kView32, JavaArch::X86, "HKLM (32-bit) "},
        {false, 0, JavaArch::Unknown, "HKCU "},
        {true, 0, JavaArch::X86, "HKLM "},
        {false, 0, JavaArch::Unknown, "HKCU "},
    };
    // The counts and the + 3 are tied to the row order above; a row added to the first group must
    // change both.
    count = windows64 ? 3 : 2;
    return windows64 ? sources : sources + 3;
}

const RegistryLayout* RegistryLayouts(unsigned& count)
{
    // The vendors' own keys first: a home they share with the JavaSoft keys
    // is then named by its vendor's key.
    static const char* const hotspot = "\\hotspot\\MSI";
    static const char* const openj9 = "\\openj9\\MSI";
    static const RegistryLayout layouts[] = {
        {"Software\\Eclipse Adoptium\\JDK", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\Eclipse Adoptium\\JRE", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\Eclipse Foundation\\JDK", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\Eclipse Foundation\\JRE", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\AdoptOpenJDK\\JDK", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\AdoptOpenJDK\\JRE", hotspot, openj9, "Path", kFamilyTemurin},
        {"Software\\Microsoft\\JDK", hotspot, nullptr, "Path", kFamilyMicrosoft},
        {"Software\\Semeru\\JDK", openj9, nullptr, "Path", kFamilySemeru},
        {"Software\\Semeru\\JRE", openj9, nullptr, "Path", kFamilySemeru},
        {"Software\\Azul Systems\\Zulu", "", nullptr, "InstallationPath", kFamilyZulu},
        {"Software\\BellSoft\\Liberica", "", nullptr, "InstallationPath", kFamilyLiberica},
        {"Software\\SapMachine\\JDK", "", nullptr, "JavaHome", kFamilySapMachine},
        {"Software\\JavaSoft\\JRE", "", nullptr, "JavaHome", kFamilyJavaSoft},
        {"Software\\JavaSoft\\JDK", "", nullptr, "JavaHome", kFamilyJavaSoft},
        {"Software\\JavaSoft\\Java Runtime Environment", "", nullptr, "JavaHome", kFamilyJavaSoft},
        {"Software\\JavaSoft\\Java Development Kit", "", nullptr, "JavaHome", kFamilyJavaSoft},
        {"Software\\IBM\\Java2 Runtime Environment", "", nullptr, "JavaHome", kFamilyIbm},
        {"Software\\IBM\\Java Development Kit", "", nullptr, "JavaHome", kFamilyIbm},
    };
    count = sizeof layouts / sizeof layouts[0];
    return layouts;
}

// --- Candidates and the choice -------------------------------------------------------

bool IsLauncherStub(const std::string& home)
{
    // Found anywhere in the path, so folders below it and longer names that begin with javapath
    // count as well.
    return Lower(home).find("\\oracle\\java\\javapath") != std::string::npos;
}

void AddRuntimeCandidate(std::vector<RuntimeCandidate>& candidates, const RuntimeCandidate& c)
{
    // Lowered once, as Is needs its second argument in lower case. Homes are compared as text, so
    // a trailing backslash would make a second entry.
    const std::string home = Lower(c.home);
    for (RuntimeCandidate& first : candidates) {
        if (!Is(first.home, home.c_str()))
            continue;
        // The entry found first keeps its home and origin; only families, root, version and a
        // missing architecture are taken over from the later one.
        first.families |= c.families;
        first.machine = first.machine || c.machine;
        if (CompareJavaVersions(c.version, first.version) > 0)
            first.version = c.version;
        if (first.arch == JavaArch::Unknown)
            first.arch = c.arch;
        return;
    }
    // New homes go to the end, which keeps the order of discovery that ChooseRuntime falls back on
    // for equal candidates.
    candidates.push_back(c);
}

void ApplyRelease(RuntimeCandidate& c, const ReleaseFacts& release)
{
    // A version that cannot be read leaves the one from the registry in place.
    const JavaVersion version = ParseJavaVersion(release.version);
    if (version.Known()) {
        c.version = version;
        // The runtime version adds the build to the same release.
        const JavaVersion runtime = ParseJavaVersion(release.runtimeVersion);
        // "11.0.21" with the runtime version "11.0.21+9" gets build 9. If the two name different
        // releases, the build belongs to another version and is ignored.
        if (runtime.feature == version.feature && runtime.interim == version.interim &&
            runtime.update == version.update)
            c.version.build = runtime.build;
    }
    const JavaArch arch = ArchFromText(release.arch);
    if (arch != JavaArch::Unknown)
        c.arch = arch;
    // Uses the family bits, so they must be complete by now when the file names no implementor.
    c.vendor = release.implementor.empty() ? VendorNameOf(c.families) : release.implementor;
}

RuntimeRequirement MakeRuntimeRequirement(int major, int minor, int build, bool allowHigher,
                                          const std::string& vendor, const std::string& type,
                                          const std::string& arch)
{
    RuntimeRequirement req;
    req.minimum = RequiredJavaVersion(major, minor, build);
    req.allowHigher = allowHigher;
    req.jdk = Is(type, "jdk");
    req.families = FamiliesOfVendor(vendor);
    // "64" means X64 alone, so an Arm64 runtime does not meet it. Text that names no architecture
    // gives Unknown, which Judge does not test.
    req.arch = arch == "32" ? JavaArch::X86 : arch == "64" ? JavaArch::X64 : ArchFromText(arch);
    return req;
}

namespace {

// Why a candidate is no runtime of the required vendor, type and
// architecture (then, with version, why its version does not do); None
// when it meets all that.
RuntimeVerdict Judge(const RuntimeCandidate& c, const RuntimeRequirement& req, bool windows64,
              bool version)
{
    // The first test that fails gives the verdict, so the order decides which reason is reported
    // when several apply.
    if (IsLauncherStub(c.home))
        return RuntimeVerdict::Stub;
    if (!c.hasJavaw && !c.hasJava)
        return RuntimeVerdict::Stale;
    // With kAllFamilies the test is skipped, not just met, so a candidate without any family bit
    // passes too.
    if (req.families != kAllFamilies && !(c.families & req.families))
        return RuntimeVerdict::Vendor;
    if (req.jdk && !c.hasJavac)
        return RuntimeVerdict::NoJavac;
    if (!windows64 && Is64Bit(c.arch))
        return RuntimeVerdict::Arch64On32;
    // When an architecture is required, a candidate whose own is still Unknown is left out.
    if (req.arch != JavaArch::Unknown && c.arch != req.arch)
        return RuntimeVerdict::Arch;
    // Tested even when version is false, so HighestRuntime cannot return a candidate without a
    // version.
    if (!c.version.Known())
        return RuntimeVerdict::NoVersion;
    if (!version)
        return RuntimeVerdict::None;
    // With a minimum of 11.0.0, 8.0.392 is Below. 17.0.9 gets past this test but is OtherFeature
    // below unless higher versions are allowed; 11.0.21 passes both.
    if (CompareJavaVersions(c.version, req.minimum) < 0)
        return RuntimeVerdict::Below;
    // Feature 0 is no requirement at all.
    if (!req.allowHigher && req.minimum.feature > 0 && c.version.feature != req.minimum.feature)
        return RuntimeVerdict::OtherFeature;
    return RuntimeVerdict::None;
}

// a is to be preferred to b.
bool Preferred(const RuntimeCandidate& a, const RuntimeCandidate& b, bool windows64)
{
    // The build counts here too, so of two 11.0.21 runtimes the later build wins before
    // architecture or root is looked at.
    const int order = CompareJavaVersions(a.version, b.version);
    if (order != 0)
        return order > 0;
    if (windows64 && Is64Bit(a.arch) != Is64Bit(b.arch))
        return Is64Bit(a.arch);
    // False on a full tie, so the candidate found earlier stays chosen.
    return a.machine && !b.machine;
}

}  // namespace

int ChooseRuntime(std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                  bool windows64)
{
    int chosen = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        RuntimeCandidate& c = candidates[i];
        // Overwrites the verdict of an earlier call, so the same list can be judged again under
        // another requirement.
        c.verdict = Judge(c, req, windows64, true);
        if (c.verdict != RuntimeVerdict::None)
            continue;
        // Only provisional: a later candidate may still win, so Chosen is set after the loop. For
        // 17.0.9, 21.0.1 and an equal 21.0.1, all meeting the requirement, index 1 is returned and
        // the other two stay Passed.
        c.verdict = RuntimeVerdict::Passed;
        if (chosen < 0 || Preferred(c, candidates[static_cast<std::size_t>(chosen)], windows64))
            chosen = static_cast<int>(i);
    }
    if (chosen >= 0)
        candidates[static_cast<std::size_t>(chosen)].verdict = RuntimeVerdict::Chosen;
    return chosen;
}

int HighestRuntime(const std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                   bool windows64)
{
    int highest = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RuntimeCandidate& c = candidates[i];
        // Judges without the version rules and leaves the stored verdicts alone. When 17 is
        // required and only 8.0.392 and 11.0.21 are there, this finds 11.0.21 for
        // ModernRuntimeNotFoundMessage to report as detected.
        if (Judge(c, req, windows64, false) == RuntimeVerdict::None &&
            (highest < 0 ||
             CompareJavaVersions(c.version, candidates[static_cast<std::size_t>(highest)].version) > 0))
            highest = static_cast<int>(i);
    }
    return highest;
}

std::string RuntimeNotFoundText(const JavaVersion& detected, const JavaVersion& required,
                                bool allowHigher)
{
    // Built from the same Message as RuntimeNotFoundMessage, so the two cannot drift apart.
    return EnglishText(RuntimeNotFoundMessage(detected, required, allowHigher));
}

Message RuntimeNotFoundMessage(const JavaVersion& detected, const JavaVersion& required,
                               bool allowHigher)
{
    // An unknown detected version is passed on as empty text.
    return JvmNotFoundMessage(JavaVersionText(detected), JavaVersionText(required), allowHigher);
}

RuntimeFacts FactsOf(const RuntimeCandidate& c)
{
    RuntimeFacts facts;
    // Not empty for a candidate ChooseRuntime picked, since Judge turns down unknown versions.
    // NoteChosenRuntime relies on this: a version already set tells it that the runtime has been
    // described.
    facts.version = JavaVersionText(c.version);
    facts.vendor = c.vendor;
    facts.arch = ArchText(c.arch);
    return facts;
}
