// Decisions about the Java runtimes that today's vendors install: one
// version scale for every era, the `release` file of a Java home, where each
// vendor registers its runtimes, which of them meet a requirement and which
// one is chosen. Portable: no Windows headers; RuntimeDiscovery gathers the
// raw facts.
#pragma once

#include "config/Messages.h"

#include <string>
#include <vector>

// --- Versions ------------------------------------------------------------------

// (feature, interim, update, build). Versions 1.x are read as feature x, so
// 1.8.0_392 is 8.0.392 and 1.4.2_05 is 4.2.5. feature -1: no version.
struct JavaVersion {
    int feature = -1;
    int interim = 0;
    int update = 0;
    int build = 0;
    bool Known() const { return feature >= 0; }
};

// Any era's version text: "1.4.2_05", "1.8.0_392-b08", "8.0.392.8", "9",
// "11.0.21+9", "17.0.9", "21"; text before the first digit ("jdk-", "zulu-")
// is passed over. Unknown when the text has no digits or a number too long
// to be a version.
JavaVersion ParseJavaVersion(const std::string& text);

// From the fixed file version a.b.c.d of a runtime's java.exe. Java 8 and
// older count the update in tens there: 8.0.3920.8 is 8.0.392, build 8.
JavaVersion JavaVersionFromFileVersion(unsigned a, unsigned b, unsigned c, unsigned d);

// Negative, zero or positive like strcmp; an unknown version is below all.
int CompareJavaVersions(const JavaVersion& a, const JavaVersion& b);

// "feature.interim.update", e.g. "11.0.21"; empty when unknown.
std::string JavaVersionText(const JavaVersion& v);

// The required version on the same scale: RequiredMajorVersion 1 reads its
// minor as the feature (1.8.0 is 8.0.0), any other major is the feature
// itself (17.0.0). A key left out (-1) counts as 0.
JavaVersion RequiredJavaVersion(int major, int minor, int build);

// --- Architecture -----------------------------------------------------------------

enum class JavaArch { Unknown, X86, X64, Arm64 };

// From the os.arch names a runtime uses ("x86", "amd64", "aarch64", ...).
JavaArch ArchFromText(const std::string& text);
// The runtime's own os.arch name: "x86", "amd64", "aarch64"; empty when unknown.
std::string ArchText(JavaArch arch);
// From the Machine field of a PE header.
JavaArch ArchFromPeMachine(unsigned machine);
// The Machine field of the PE header at the start of a file; 0 when the
// bytes given hold no complete PE header.
unsigned PeMachineOf(const std::string& head);

// --- The release file of a Java home ---------------------------------------------------

struct ReleaseFacts {
    std::string version;         // JAVA_VERSION
    std::string runtimeVersion;  // JAVA_RUNTIME_VERSION (carries the build)
    std::string arch;            // OS_ARCH
    std::string implementor;     // IMPLEMENTOR
};

// KEY=VALUE lines, values quoted or not, LF or CR LF; anything else is
// passed over.
ReleaseFacts ParseReleaseFile(const std::string& content);

// --- Vendors and where they register ----------------------------------------------------

// Source families of a runtime, as a bit set: a home registered by two
// vendors' keys (a runtime with the optional JavaSoft keys) carries both.
enum : unsigned {
    kFamilyJavaSoft = 1u << 0,
    kFamilyIbm = 1u << 1,
    kFamilyTemurin = 1u << 2,
    kFamilyMicrosoft = 1u << 3,
    kFamilySemeru = 1u << 4,
    kFamilyZulu = 1u << 5,
    kFamilyLiberica = 1u << 6,
    kFamilySapMachine = 1u << 7,
    kAllFamilies = ~0u,
};

// The RequiredVendor value that takes every source.
extern const char kAnyVendor[];

// The families a RequiredVendor value names, compared without case;
// kAllFamilies (every source, JAVA_HOME too) for kAnyVendor or an empty
// value, none for an unknown name.
unsigned FamiliesOfVendor(const std::string& vendor);
// A vendor name for a family set, for the installer when the home does not
// name its implementor.
std::string VendorNameOf(unsigned families);

// A registry root in one view, as the discovery reads it.
struct RegistrySource {
    bool machine;   // HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER
    unsigned view;  // 0, kView64 or kView32
    JavaArch arch;  // what a runtime registered here is built for, if it says
    const char* name;
};
// KEY_WOW64_64KEY and KEY_WOW64_32KEY.
const unsigned kView64 = 0x0100;
const unsigned kView32 = 0x0200;
// What to read: on 64-bit Windows both views of the machine root, else the
// machine root without a view flag, which older systems do not know; the
// user's root in either case (its Software key is one for both views).
const RegistrySource* RegistrySources(bool windows64, unsigned& count);

// Where a vendor registers its runtimes: below every subkey of key (under
// HKLM or HKCU; the subkey's name is the version text), the key suffix (and
// suffix2, when given) holds the value naming the Java home.
struct RegistryLayout {
    const char* key;
    const char* suffix;   // "" or "\\hotspot\\MSI"
    const char* suffix2;  // nullptr or another suffix
    const char* value;
    unsigned family;
};
const RegistryLayout* RegistryLayouts(unsigned& count);

// --- Candidates and the choice -------------------------------------------------------

// The Common Files\Oracle\Java\javapath folders hold launcher stubs, not a
// Java home.
bool IsLauncherStub(const std::string& home);

// Taken or left, and why.
enum class RuntimeVerdict {
    None,          // not judged yet
    Chosen,
    Passed,        // meets the requirement; another is preferred
    Stub,
    Stale,         // no bin\javaw.exe or bin\java.exe
    Vendor,
    NoJavac,
    Arch64On32,
    Arch,
    NoVersion,
    Below,
    OtherFeature,
};
// "taken: ..." or "left: ..." for the log and the debug box.
const char* VerdictText(RuntimeVerdict verdict);

struct RuntimeCandidate {
    std::string home;
    std::string origin;      // e.g. "HKLM (64-bit) Software\...\MSI", or "JAVA_HOME"
    std::string vendor;      // the release file's implementor, else the keys' vendor
    unsigned families = 0;
    bool machine = false;    // registered under HKEY_LOCAL_MACHINE
    JavaVersion version;     // the key's name until the home tells better
    JavaArch arch = JavaArch::Unknown;  // the registry view's until the home tells
    bool hasJavaw = false;
    bool hasJava = false;
    bool hasJavac = false;
    RuntimeVerdict verdict = RuntimeVerdict::None;
};

// Appends a candidate, or joins it to the one of the same home (without
// case) found before: families and roots are joined, the highest registry
// version and the first known architecture are kept.
void AddRuntimeCandidate(std::vector<RuntimeCandidate>& candidates, const RuntimeCandidate& c);

// What the home's release file tells overrides what the registry told; the
// vendor is its implementor, else the name of the keys' vendor.
void ApplyRelease(RuntimeCandidate& c, const ReleaseFacts& release);

struct RuntimeRequirement {
    JavaVersion minimum;
    bool allowHigher = false;  // any later feature release, else only minimum's
    bool jdk = false;          // bin\javac.exe needed
    unsigned families = 0;     // vendors accepted
    JavaArch arch = JavaArch::Unknown;  // Unknown: either
};

// RequiredType "JDK" needs a development kit; any other type takes both.
// RequiredArchitecture "x86"/"x64" (also "32"/"64", "i386"/"amd64",
// "arm64"); empty or anything else: either.
RuntimeRequirement MakeRuntimeRequirement(int major, int minor, int build, bool allowHigher,
                                          const std::string& vendor, const std::string& type,
                                          const std::string& arch);

// Sets every candidate's verdict and returns the index of the chosen one
// (-1 when none meets the requirement): the highest version; at equal
// versions a 64-bit runtime on 64-bit Windows, then the machine root over
// the user's, then the first found.
int ChooseRuntime(std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                  bool windows64);

// The highest version among the real candidates of the required vendor,
// type and architecture, whatever their version; -1 when none.
int HighestRuntime(const std::vector<RuntimeCandidate>& candidates, const RuntimeRequirement& req,
                   bool windows64);

// The message when no runtime meets the requirement, in the new form.
// detected is unknown when no runtime was found at all.
std::string RuntimeNotFoundText(const JavaVersion& detected, const JavaVersion& required,
                                bool allowHigher);
Message RuntimeNotFoundMessage(const JavaVersion& detected, const JavaVersion& required,
                               bool allowHigher);

// What the Java installer is told about the chosen runtime.
struct RuntimeFacts {
    std::string version;
    std::string vendor;
    std::string arch;
};
RuntimeFacts FactsOf(const RuntimeCandidate& c);
