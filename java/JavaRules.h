// Decisions about Java virtual machines and the Java installer's command
// line: version numbers, candidate matching, the failure text, the system
// properties and the two command-line forms. Portable: no Windows headers.
#pragma once

#include "config/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

// The self-extracting runtime of the medium, started when the delivered Java
// home is missing.
inline constexpr char kSelfExtractingRuntime[] = "jre.exe";

// --- Versions and identifiers ------------------------------------------------

// The first three significant digits of a version found in any text (after an
// optional leading "j2re"): 1.4.2_05 gives 142, 1.5 gives 150, 6 gives 600.
// -1 when the text holds no digits or only zeros.
int VersionFromText(const std::string& text);

// 100 * major + 10 * minor + build, wrapping as 32-bit arithmetic does.
int RequiredVersionNumber(int major, int minor, int build);

// vendor + "_" + type + "_" + number, e.g. SUN_JRE_142.
std::string CandidateIdentifier(const std::string& vendor, const std::string& type, int number);

// The registry key (without root) walked for a vendor and type, compared
// without case; empty for a vendor or type outside the known set.
std::string VendorKeyFor(const std::string& vendor, const std::string& type);

// The text after the last backslash (the whole text when there is none).
// Paths here and below are in the ANSI code page given (config/AnsiText.h).
std::string LastPathComponent(const std::string& path, unsigned codePage);

// Which candidate a launcher lookup answers with: the first identifier equal
// (without case) to the match text, else the SUN candidate with the highest
// version. The match text is name when it has more than one character,
// otherwise the preferred identifier. -1 when no candidate qualifies.
int MatchCandidate(const std::vector<std::string>& identifiers, const std::string& name,
                   const std::string& preferredID);

// A file of a Java home, such as "\bin\javaw.exe" appended to it. An empty
// home names no folder: the result is empty, never a file at the root of the
// current drive.
std::string HomeFile(const std::string& home, const std::string& file);

// --- Registry walk -----------------------------------------------------------

// One result of a key's subkey enumeration, and what the walk does next.
enum class EnumResult { Item, NoMoreItems, Error };
enum class EnumStep { Visit, Skip, Stop };

// Errors in a row after which a key's enumeration gives up: a key deleted
// during the walk fails at every index, which would otherwise go on for four
// billion of them.
constexpr unsigned kEnumErrorLimit = 16;

// The step for one result; errorsInARow counts the errors since the last item
// and starts at 0 for each key.
EnumStep NextEnumStep(EnumResult result, unsigned& errorsInARow);

// The message shown when no usable virtual machine exists. detected is the
// highest version the registry walk found (-1 for none).
std::string JvmNotFoundText(int detected, int major, int minor, int build, bool allowHigher);
Message JvmNotFoundMessage(int detected, int major, int minor, int build, bool allowHigher);
Message JvmNotFoundMessage(const std::string& detected, const std::string& required,
                           bool allowHigher);
// The same from the texts of the versions; an empty detected: none found.
std::string JvmNotFoundText(const std::string& detected, const std::string& required,
                            bool allowHigher);

// What a run found of its medium by the time no Java launcher was found.
struct MediumParts {
    bool iniFileRead = false;         // its own INI file or one named by -ini
    bool installerFound = false;      // the installer jar exists
    bool mainClassGiven = false;      // the class-path form has a class to start
    bool deliveredHomeFound = false;  // the delivered runtime's folder exists
    bool selfExtractorFound = false;  // jre.exe is beside setup.exe
};

// True when the run found none of its medium: setup.exe was started alone,
// most often from inside a ZIP archive, which Windows then extracts by
// itself into a temporary folder. Any part found keeps today's message.
bool MediumLooksIncomplete(const MediumParts& parts);

// The message for that case: the program's and the INI file's names, and the
// folder it ran in.
Message IncompleteMediumMessage(const std::string& programName, const std::string& iniName,
                                const std::string& folder);
std::string IncompleteMediumText(const std::string& programName, const std::string& iniName,
                                 const std::string& folder);
inline constexpr char kIncompleteMediumCaption[] = "Setup Files Incomplete";

// --- System properties ---------------------------------------------------------

struct DriveFacts {
    std::string root;       // "C:\"
    std::string kindWord;   // "harddisk", "network", ...
    std::string label;
    bool ready = false;
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
};

// Everything the property text is made of, gathered by the caller.
struct SystemFacts {
    std::string jvmOptions;
    std::string jvmLocation;
    std::string processorVendor;
    int speedMHz = 0;
    int memoryMB = 0;
    std::string osName;
    // With IdentifyNewerWindows: the real version, product type and native
    // architecture, passed right after the name.
    bool osDetails = false;
    std::string osVersion;
    std::string osProductType;
    std::string osArchitecture;
    bool quiet = false;
    bool debugJex = false;
    bool debugLog = false;
    std::vector<std::string> jvmProperties;  // name=value entries
    bool installedJvm = false;
    // With FindModernRuntimes: the launcher's runtime.
    bool describeRuntime = false;
    std::string runtimeVersion;
    std::string runtimeVendor;
    std::string runtimeArch;
    bool mergeConfigSet = false;
    std::string mergeConfig;                 // the MERGECONFIG variable when set
    // With Language (or -lang): the language the setup spoke and the user's
    // interface language, as tags.
    bool languageSet = false;
    std::string installerLanguage;
    std::string systemLanguage;
    std::vector<DriveFacts> drives;
    std::string name;
    std::string description;
    std::string version;
    int screenWidth = 0;
    int screenHeight = 0;
    int colorDepth = 0;
    std::string exeFile;
    std::string destination;
    bool administrator = false;
    unsigned codePage = 1252;  // of every text here (config/AnsiText.h)
};

// A value in double quotes such that the Java launcher's argument splitting
// gives back exactly the value: embedded quotes escaped, backslashes before a
// quote (and before the closing quote) doubled. Other text is kept as is.
std::string QuotedPropertyValue(const std::string& value, unsigned codePage);

// " -D" + name + "=" + the quoted value.
std::string PropertyItem(const std::string& name, const std::string& value, unsigned codePage);

// The drive letters c to z of the list, lower case, joined by "|".
std::string DriveLetters(const std::vector<DriveFacts>& drives);

// JVMOptions followed by every property item, in the installer's order.
std::string BuildSystemProperties(const SystemFacts& facts);

// Every no-break space (the character 0xA0, not a second byte) replaced by a
// blank.
std::string ReplaceNoBreakSpaces(std::string text, unsigned codePage);

// --- Command line ---------------------------------------------------------------

// ProgramParameters trimmed at both ends and, when not empty, with one blank
// in front.
std::string ProgramParametersForm(const std::string& programParameters);

// A path put in double quotes when it holds a blank or tab (and carries no
// quotes of its own); otherwise unchanged. An empty path becomes "".
std::string QuotePathIfBlank(const std::string& path, unsigned codePage);

// " " + properties + " -jar " + jar + parameters.
std::string JarFormParameters(const std::string& properties, const std::string& jar,
                              const std::string& parameters, unsigned codePage);
// " -classpath " + class path + " " + properties + " " + main class + parameters.
std::string ClassFormParameters(const std::string& classPath, const std::string& properties,
                                const std::string& mainClass, const std::string& parameters,
                                unsigned codePage);

// The directory and pattern of a jar wildcard: the text before and after the
// last backslash.
void SplitWildcardPath(const std::string& path, std::string& directory, std::string& pattern,
                       unsigned codePage);

// The search text of FindFirstMatchingFile: the directory trimmed, a
// backslash added when missing, then the pattern.
std::string MatchingFileSearch(const std::string& directory, const std::string& pattern,
                               unsigned codePage);
