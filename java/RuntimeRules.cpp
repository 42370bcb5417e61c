#include "java/RuntimeRules.h"

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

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

bool EqualNoCase(const std::string& a, const char* b)
{
    return Lower(a) == Lower(b);
}

bool StartsNoCase(const std::string& text, const char* prefix)
{
    return Lower(text.substr(0, std::string(prefix).size())) == prefix;
}

std::string Trim(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Reads the digits at i (at most maxDigits of them, else the text is no
// version); i moves past them.
bool ReadNumber(const std::string& text, std::string::size_type& i, int maxDigits, int& value)
{
    value = 0;
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (text[i++] - '0');
    }
    return digits > 0;
}

bool DigitAt(const std::string& text, std::string::size_type i)
{
    return i < text.size() && IsDigit(text[i]);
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
    const JavaVersion none;
    std::string::size_type i = 0;
    // The old folder names carry a digit in their prefix.
    if (StartsNoCase(text, "j2re"))
        i = 4;
    else if (StartsNoCase(text, "j2sdk"))
        i = 5;
    while (i < text.size() && !IsDigit(text[i]))
        ++i;

    int fields[4] = {0, 0, 0, 0};
    int count = 0;
    for (;;) {
        int value = 0;
        if (!ReadNumber(text, i, kNumberDigits, value))
            return none;
        if (count < 4)
            fields[count++] = value;
        if (i < text.size() && text[i] == '.' && DigitAt(text, i + 1)) {
            ++i;
            continue;
        }
        break;
    }
    int underscore = -1;
    if (i < text.size() && text[i] == '_' && DigitAt(text, i + 1) &&
        !ReadNumber(text, ++i, kNumberDigits, underscore))
        return none;
    int build = 0;
    if (i < text.size() && text[i] == '+' && DigitAt(text, i + 1)) {
        if (!ReadNumber(text, ++i, kNumberDigits, build))
            return none;
    } else if (i + 1 < text.size() && text[i] == '-' && AsciiLower(text[i + 1]) == 'b' &&
               DigitAt(text, i + 2)) {
        i += 2;
        if (!ReadNumber(text, i, kNumberDigits, build))
            return none;
    }

    JavaVersion v;
    if (fields[0] == 1 && count >= 2) {
        // 1.x.y_z: feature x, interim y, update z.
        v.feature = fields[1];
        v.interim = fields[2];
        v.update = underscore >= 0 ? underscore : fields[3];
        v.build = build;
    } else {
        v.feature = fields[0];
        v.interim = fields[1];
        v.update = fields[2];
        v.build = count >= 4 ? fields[3] : build;
    }
    if (v.feature > 999)
        return none;
    return v;
}

JavaVersion JavaVersionFromFileVersion(unsigned a, unsigned b, unsigned c, unsigned d)
{
    JavaVersion v;
    if (a == 0 || a > 999 || b > 99999 || d > 99999)
        return v;
    v.feature = static_cast<int>(a);
    v.interim = static_cast<int>(b);
    v.update = static_cast<int>(a <= 8 ? c / 10 : c);
    v.build = static_cast<int>(d);
    if (v.update > 99999)
        return JavaVersion();
    return v;
}

int CompareJavaVersions(const JavaVersion& a, const JavaVersion& b)
{
    if (a.Known() != b.Known())
        return a.Known() ? 1 : -1;
    const int left[] = {a.feature, a.interim, a.update, a.build};
    const int right[] = {b.feature, b.interim, b.update, b.build};
    for (int i = 0; i < 4; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

std::string JavaVersionText(const JavaVersion& v)
{
    if (!v.Known())
        return std::string();
    return std::to_string(v.feature) + "." + std::to_string(v.interim) + "." +
           std::to_string(v.update);
}

JavaVersion RequiredJavaVersion(int major, int minor, int build)
{
    major = major < 0 ? 0 : major;
    minor = minor < 0 ? 0 : minor;
    build = build < 0 ? 0 : build;
    JavaVersion v;
    v.feature = major == 1 ? minor : major;
    v.interim = major == 1 ? build : minor;
    v.update = major == 1 ? 0 : build;
    return v;
}

// --- Architecture -----------------------------------------------------------------

JavaArch ArchFromText(const std::string& text)
{
    const std::string t = Lower(Trim(text));
    for (const char* name : {"x86", "i386", "i486", "i586", "i686"})
        if (t == name)
            return JavaArch::X86;
    for (const char* name : {"amd64", "x86_64", "x64"})
        if (t == name)
            return JavaArch::X64;
    if (t == "aarch64" || t == "arm64")
        return JavaArch::Arm64;
    return JavaArch::Unknown;
}

std::string ArchText(JavaArch arch)
{
    switch (arch) {
    case JavaArch::X86:
        return "x86";
    case JavaArch::X64:
        return "amd64";
    case JavaArch::Arm64:
        return "aarch64";
    default:
        return std::string();
    }
}

JavaArch ArchFromPeMachine(unsigned machine)
{
    switch (machine) {
    case 0x014C:
        return JavaArch::X86;
    case 0x8664:
        return JavaArch::X64;
    case 0xAA64:
        return JavaArch::Arm64;
    default:
        return JavaArch::Unknown;
    }
}

unsigned PeMachineOf(const std::string& head)
{
    auto byte = [&head](std::string::size_type i) {
        return static_cast<unsigned>(static_cast<unsigned char>(head[i]));
    };
    if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z')
        return 0;
    const unsigned long offset = byte(0x3C) | byte(0x3D) << 8 |
                                 static_cast<unsigned long>(byte(0x3E)) << 16 |
                                 static_cast<unsigned long>(byte(0x3F)) << 24;
    if (offset > head.size() || head.size() - offset < 6 ||
        head.compare(offset, 4, "PE\0\0", 4) != 0)
        return 0;
    return byte(offset + 4) | byte(offset + 5) << 8;
}

// --- The release file of a Java home ---------------------------------------------------

ReleaseFacts ParseReleaseFile(const std::string& content)
{
    ReleaseFacts facts;
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = content.substr(start, end - start);
        start = end + 1;

        const std::string::size_type eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (!value.empty() && value[0] == '"') {
            const std::string::size_type close = value.find('"', 1);
            value = value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        }
        if (key == "JAVA_VERSION")
            facts.version = value;
        else if (key == "JAVA_RUNTIME_VERSION")
            facts.runtimeVersion = value;
        else if (key == "OS_ARCH")
            facts.arch = value;
        else if (key == "IMPLEMENTOR")
            facts.implementor = value;
    }
    return facts;
}

// --- Vendors and where they register ----------------------------------------------------

const char kAnyVendor[] = "ANY";

unsigned FamiliesOfVendor(const std::string& vendor)
{
    static const struct {
        const char* name;
        unsigned families;
    } names[] = {
        {"SUN", kFamilyJavaSoft},          {"BORLAND", kFamilyJavaSoft},
        {"INPRISE", kFamilyJavaSoft},      {"ORACLE", kFamilyJavaSoft},
        {"JAVASOFT", kFamilyJavaSoft},     {"IBM", kFamilyIbm | kFamilySemeru},
        {"SEMERU", kFamilySemeru},         {"TEMURIN", kFamilyTemurin},
        {"ADOPTIUM", kFamilyTemurin},      {"ADOPTOPENJDK", kFamilyTemurin},
        {"MICROSOFT", kFamilyMicrosoft},   {"ZULU", kFamilyZulu},
        {"AZUL", kFamilyZulu},             {"LIBERICA", kFamilyLiberica},
        {"BELLSOFT", kFamilyLiberica},     {"SAPMACHINE", kFamilySapMachine},
        {"SAP", kFamilySapMachine},        {"CORRETTO", kFamilyCorretto},
        {"AMAZON", kFamilyCorretto},
    };
    const std::string v = Trim(vendor);
    if (v.empty() || EqualNoCase(v, kAnyVendor))
        return kAllFamilies;
    for (const auto& n : names)
        if (EqualNoCase(v, n.name))
            return n.families;
    return 0;
}

unsigned FamilyOfImplementor(const std::string& implementor)
{
    static const struct {
        const char* needle;
        unsigned family;
    } needles[] = {
        {"adoptium", kFamilyTemurin}, {"adoptopenjdk", kFamilyTemurin},
        {"microsoft", kFamilyMicrosoft}, {"ibm", kFamilySemeru},
        {"international business machines", kFamilySemeru}, {"azul", kFamilyZulu},
        {"bellsoft", kFamilyLiberica}, {"sap se", kFamilySapMachine},
        {"amazon", kFamilyCorretto}, {"oracle", kFamilyJavaSoft},
    };
    const std::string text = Lower(implementor);
    for (const auto& n : needles)
        if (text.find(n.needle) != std::string::npos)
            return n.family;
    return 0;
}

std::string VendorNameOf(unsigned families)
{
    // A vendor's own keys say more than the JavaSoft keys it may add.
    static const struct {
        unsigned family;
        const char* name;
    } names[] = {
        {kFamilyTemurin, "Eclipse Adoptium"}, {kFamilyMicrosoft, "Microsoft"},
        {kFamilySemeru, "IBM"},               {kFamilyZulu, "Azul Systems"},
        {kFamilyLiberica, "BellSoft"},        {kFamilySapMachine, "SAP SE"},
        {kFamilyCorretto, "Amazon"},          {kFamilyIbm, "IBM"},
        {kFamilyJavaSoft, "Oracle"},
    };
    for (const auto& n : names)
        if (families & n.family)
            return n.name;
    return std::string();
}

const RegistryLayout* RegistryLayouts(unsigned& count)
{
    // The vendors' own keys first: a home they share with the JavaSoft keys
    // is then named by its vendor's key.
    static const RegistryLayout layouts[] = {
        {"Software\\{Eclipse Adoptium|Eclipse Foundation|AdoptOpenJDK}\\{JDK|JRE}\\*\\"
         "{hotspot|openj9}\\MSI",
         "Path", kFamilyTemurin},
        {"Software\\Microsoft\\JDK\\*\\hotspot\\MSI", "Path", kFamilyMicrosoft},
        {"Software\\Semeru\\{JDK|JRE}\\*\\openj9\\MSI", "Path", kFamilySemeru},
        {"Software\\Azul Systems\\Zulu\\*", "InstallationPath", kFamilyZulu},
        {"Software\\BellSoft\\Liberica\\*", "InstallationPath", kFamilyLiberica},
        {"Software\\SapMachine\\JDK\\*", "JavaHome", kFamilySapMachine},
        {"Software\\JavaSoft\\{JRE|JDK|Java Runtime Environment|Java Development Kit}\\*",
         "JavaHome", kFamilyJavaSoft},
        {"Software\\IBM\\{Java2 Runtime Environment|Java Development Kit}\\*", "JavaHome",
         kFamilyIbm},
    };
    count = sizeof layouts / sizeof layouts[0];
    return layouts;
}

std::vector<std::string> SegmentNames(const std::string& segment)
{
    std::vector<std::string> names;
    if (segment.size() < 2 || segment[0] != '{' || segment.back() != '}') {
        names.push_back(segment);
        return names;
    }
    std::string::size_type start = 1;
    for (;;) {
        const std::string::size_type bar = segment.find('|', start);
        const std::string::size_type end = bar == std::string::npos ? segment.size() - 1 : bar;
        names.push_back(segment.substr(start, end - start));
        if (bar == std::string::npos)
            return names;
        start = bar + 1;
    }
}

// --- Candidates and the choice -------------------------------------------------------

bool IsLauncherStub(const std::string& home)
{
    return Lower(home).find("\\oracle\\java\\javapath") != std::string::npos;
}

void MergeSameHomes(std::vector<RuntimeCandidate>& candidates)
{
    std::vector<RuntimeCandidate> merged;
    for (RuntimeCandidate& c : candidates) {
        RuntimeCandidate* same = nullptr;
        for (RuntimeCandidate& m : merged)
            if (Lower(m.home) == Lower(c.home))
                same = &m;
        if (!same) {
            merged.push_back(c);
            continue;
        }
        same->families |= c.families;
        same->machine = same->machine || c.machine;
        if (same->viewArch == JavaArch::Unknown)
            same->viewArch = c.viewArch;
        if (CompareJavaVersions(ParseJavaVersion(c.registryVersion),
                                ParseJavaVersion(same->registryVersion)) > 0)
            same->registryVersion = c.registryVersion;
    }
    candidates.swap(merged);
}

bool NeedsFileVersion(const RuntimeCandidate& c)
{
    return !ParseJavaVersion(c.release.version).Known() &&
           !ParseJavaVersion(c.registryVersion).Known();
}

void SettleCandidate(RuntimeCandidate& c)
{
    c.version = ParseJavaVersion(c.release.version);
    if (c.version.Known()) {
        // The runtime version adds the build to the same release.
        const JavaVersion runtime = ParseJavaVersion(c.release.runtimeVersion);
        if (runtime.feature == c.version.feature && runtime.interim == c.version.interim &&
            runtime.update == c.version.update)
            c.version.build = runtime.build;
    } else {
        c.version = ParseJavaVersion(c.registryVersion);
        if (!c.version.Known())
            c.version = c.fileVersion;
    }

    c.arch = ArchFromText(c.release.arch);
    if (c.arch == JavaArch::Unknown)
        c.arch = c.viewArch;
    if (c.arch == JavaArch::Unknown)
        c.arch = c.fileArch;

    c.families |= FamilyOfImplementor(c.release.implementor);
    c.vendor = c.release.implementor.empty() ? VendorNameOf(c.families) : c.release.implementor;
}

RuntimeRequirement MakeRuntimeRequirement(int major, int minor, int build, bool allowHigher,
                                          const std::string& vendor, const std::string& type,
                                          const std::string& arch)
{
    RuntimeRequirement req;
    req.minimum = RequiredJavaVersion(major, minor, build);
    req.allowHigher = allowHigher;
    req.jdk = EqualNoCase(Trim(type), "JDK");
    req.families = FamiliesOfVendor(vendor);
    const std::string a = Trim(arch);
    req.arch = a == "32" ? JavaArch::X86 : a == "64" ? JavaArch::X64 : ArchFromText(a);
    return req;
}

namespace {

// Why a candidate is no runtime of the required vendor, type and
// architecture; empty when it is one.
std::string NotOfTheKind(const RuntimeCandidate& c, const RuntimeRequirement& req, bool windows64)
{
    if (c.home.empty())
        return "no home named";
    if (IsLauncherStub(c.home))
        return "a launcher stub, not a Java home";
    if (!c.hasJavaw && !c.hasJava)
        return "stale: the home has no bin\\javaw.exe or bin\\java.exe";
    if (req.families != kAllFamilies && !(c.families & req.families))
        return "vendor " + c.vendor + " is not the one required";
    if (req.jdk && !c.hasJavac)
        return "no bin\\javac.exe where a JDK is required";
    if (!windows64 && Is64Bit(c.arch))
        return "a 64-bit runtime on 32-bit Windows";
    if (req.arch != JavaArch::Unknown && c.arch != req.arch)
        return "architecture " + (c.arch == JavaArch::Unknown ? "unknown" : ArchText(c.arch)) +
               " where " + ArchText(req.arch) + " is required";
    return std::string();
}

// Why a candidate does not meet the requirement; empty when it does.
std::string NotMeeting(const RuntimeCandidate& c, const RuntimeRequirement& req, bool windows64)
{
    const std::string kind = NotOfTheKind(c, req, windows64);
    if (!kind.empty())
        return kind;
    if (!c.version.Known())
        return "version unknown";
    const std::string version = JavaVersionText(c.version);
    if (CompareJavaVersions(c.version, req.minimum) < 0)
        return "version " + version + " is below the required " + JavaVersionText(req.minimum);
    // Feature 0 is no requirement at all.
    if (!req.allowHigher && req.minimum.feature > 0 && c.version.feature != req.minimum.feature)
        return "version " + version + " is not of the required feature release " +
               std::to_string(req.minimum.feature);
    return std::string();
}

// a is to be preferred to b.
bool Preferred(const RuntimeCandidate& a, const RuntimeCandidate& b, bool windows64)
{
    const int order = CompareJavaVersions(a.version, b.version);
    if (order != 0)
        return order > 0;
    if (windows64 && Is64Bit(a.arch) != Is64Bit(b.arch))
        return Is64Bit(a.arch);
    return a.machine && !b.machine;
}

}  // namespace

int ChooseRuntime(std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                  bool windows64)
{
    int chosen = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        RuntimeCandidate& c = candidates[i];
        c.taken = false;
        c.reason = NotMeeting(c, req, windows64);
        if (c.reason.empty() &&
            (chosen < 0 || Preferred(c, candidates[static_cast<std::size_t>(chosen)], windows64)))
            chosen = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        RuntimeCandidate& c = candidates[i];
        if (static_cast<int>(i) == chosen) {
            c.taken = true;
            c.reason = "chosen: the best that meets the requirement";
        } else if (c.reason.empty()) {
            c.reason = "meets the requirement, but " +
                       candidates[static_cast<std::size_t>(chosen)].origin + " is preferred";
        }
    }
    return chosen;
}

int HighestRuntime(const std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                   bool windows64)
{
    int highest = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RuntimeCandidate& c = candidates[i];
        if (!c.version.Known() || !NotOfTheKind(c, req, windows64).empty())
            continue;
        if (highest < 0 ||
            CompareJavaVersions(c.version, candidates[static_cast<std::size_t>(highest)].version) > 0)
            highest = static_cast<int>(i);
    }
    return highest;
}

std::string VerdictLines(const std::vector<RuntimeCandidate>& candidates)
{
    std::string text;
    for (const RuntimeCandidate& c : candidates) {
        std::string facts = JavaVersionText(c.version);
        if (c.arch != JavaArch::Unknown)
            facts += (facts.empty() ? "" : " ") + ArchText(c.arch);
        text += c.origin + ": " + c.home + (facts.empty() ? "" : " (" + facts + ")") + ": " +
                (c.taken ? "taken, " : "left, ") + c.reason + "\n";
    }
    return text.empty() ? "none" : text;
}

std::string RuntimeNotFoundText(const JavaVersion& detected, const JavaVersion& required,
                                bool allowHigher)
{
    if (!detected.Known())
        return "Unable to detect any Java(TM) Virtual Machine. Setup will exit.";
    return "Setup detected a Java(TM) Virtual Machine " + JavaVersionText(detected) +
           ".\nFor proper setup execution, version " + JavaVersionText(required) + " " +
           (allowHigher ? "(or higher) " : "") + "is required";
}

RuntimeFacts FactsOf(const RuntimeCandidate& c)
{
    RuntimeFacts facts;
    facts.version = JavaVersionText(c.version);
    facts.vendor = c.vendor;
    facts.arch = ArchText(c.arch);
    return facts;
}
