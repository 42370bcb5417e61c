/*
 * Answers the starter's questions from text and numbers handed in by the caller, so the functions
 * keep no state beyond constant values and can be called in any order. Some results still have to
 * agree with each other: the hexadecimal names PrivateFolderName builds are the pattern
 * IsResumeCopy recognizes, and the SIDs TrustedOwner accepts include the two PrivateFolderSecurity
 * grants access to. The command line and INI text are read with the setup's own parsing helpers,
 * so that both programs come to the same modes. After a run, KeepsFolder judges the exit code and
 * DecideResume the resume command.
 */
#include "pack/StarterRules.h"

#include "config/AsciiCase.h"
#include "config/Options.h"
#include "config/SecurityDescriptor.h"
#include "config/Settings.h"
#include "pack/ArchiveSeal.h"

// The header's extern declarations give these const arrays external linkage; without them each
// would be private to this source file.
const char kSetupEntry[] = "setup.exe";
const char kOneFileVariable[] = "SETUP_ONE_FILE";
const char kResumeFolderPrefix[] = "setup-resume-";

namespace {

// Works on both text widths, and copies the tail without splitting it into words, so its quoting
// survives: "C:\My Dir\a.exe"  -x "b c" leaves -x "b c". A quote that is never closed takes the
// whole line as the program and leaves nothing.
template <typename Text>
Text AfterProgram(const Text& commandLine)
{
    size_t i = 0;
    const size_t n = commandLine.size();
    if (n > 0 && commandLine[0] == '"') {
        i = commandLine.find('"', 1);
        i = i == Text::npos ? n : i + 1;
    } else {
        while (i < n && commandLine[i] != ' ' && commandLine[i] != '\t')
            ++i;
    }
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
        ++i;
    return commandLine.substr(i);
}

}  // namespace

std::string ArgumentsAfterProgram(const std::string& commandLine)
{
    return AfterProgram(commandLine);
}

std::wstring ArgumentsAfterProgram(const std::wstring& commandLine)
{
    return AfterProgram(commandLine);
}

ExtractRequest ReadExtractRequest(const std::string& arguments)
{
    // The made-up first word stands for the program name, so there is a first token to skip even
    // when the arguments are empty.
    CCommandLine words("starter " + arguments);
    std::vector<std::string> args(words.Tokens().begin() + 1, words.Tokens().end());
    ExtractRequest request;
    // The last one counts. An option word after it is no folder:
    // "-extract -unattended" would otherwise write into ".\-unattended".
    for (size_t i = 0; i < args.size(); ++i) {
        if (!EqualNoCase(args[i], "-extract"))
            continue;
        request.asked = true;
        // Clearing here makes a later -extract without a folder cancel the folder of an earlier
        // one, while asked stays true.
        request.dir.clear();
        if (i + 1 < args.size() && (args[i + 1].empty() || args[i + 1][0] != '-')) {
            if (args[i + 1] != "0")
                request.dir = args[i + 1];
            ++i;
        }
    }
    return request;
}

StarterModes ReadStarterModes(const std::string& iniBytes, const std::string& arguments,
                              std::string (*expand)(const std::string&))
{
    // The keys by the setup's line rules (the last entry of a name wins,
    // names are case-sensitive), without its settings table: the starter
    // stays small.
    CSetupSettings settings;
    std::string section;
    // The UTF-8 mark is no part of the first line.
    const size_t mark = iniBytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    ForEachIniLine(iniBytes.substr(mark), [&](const std::string& text) {
        const IniLine line = ClassifyIniLine(text);
        // Each match overwrites the one before, which is how the last entry wins; an empty
        // Unattended= therefore switches an earlier one off. Entries before the first header are
        // ignored, as section is still empty. Only a LogFile value holding a percent sign goes
        // through expand.
        if (line.kind == IniLine::Header)
            section = line.name;
        else if (line.kind == IniLine::Entry && section == "Setup" && line.key == "LogFile")
            settings.m_strLogFile = line.value.find('%') == std::string::npos
                                        ? line.value
                                        : expand(line.value);
        else if (line.kind == IniLine::Entry && section == "Setup" && line.key == "Unattended")
            settings.m_bUnattended = !line.value.empty() && AtoiValue(line.value) > 0;
        else if (line.kind == IniLine::Entry && section == "Setup" && line.key == "Language")
            settings.m_strLanguage = line.value;
    });
    CCommandLine words("setup.exe " + arguments);
    std::vector<std::string> args(words.Tokens().begin() + 1, words.Tokens().end());
    // Must follow the INI pass: the options are applied to the settings it filled, so the command
    // line can override the file.
    ApplyOptions(args, settings, [](const std::string&) {});
    StarterModes modes;
    modes.logFile = settings.m_strLogFile;
    modes.unattended = settings.m_bUnattended;
    modes.dryRun = settings.m_bDryRun;
    modes.language = settings.m_strLanguage;
    return modes;
}

// Two lowercase digits per byte, high half first: 0xA7 becomes a7. Eight random bytes give the 16
// digits IsResumeCopy requires.
std::string PrivateFolderName(const unsigned char* random, size_t count, const char* prefix)
{
    static const char hex[] = "0123456789abcdef";
    std::string name = prefix;
    for (size_t i = 0; i < count; ++i) {
        name += hex[random[i] >> 4];
        name += hex[random[i] & 15];
    }
    return name;
}

// The two well-known SIDs in binary form (SidBytes makes the same of
// their text; the starter does without the parser).
const std::vector<unsigned char>& AdministratorsSid()
{
    static const std::vector<unsigned char> sid = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 32, 2, 0, 0};
    return sid;
}

const std::vector<unsigned char>& SystemSid()
{
    static const std::vector<unsigned char> sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    return sid;
}

const std::vector<unsigned char>& InstallerServiceSid()
{
    // S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464
    static const std::vector<unsigned char> sid = {
        1, 6, 0, 0, 0, 0, 0, 5, 0x50, 0, 0, 0, 0xb5, 0x89, 0xfb, 0x38, 0x19, 0x84, 0xc2, 0xcb,
        0x5c, 0x6c, 0x23, 0x6d, 0x57, 0x00, 0x77, 0x6e, 0xc0, 0x02, 0x64, 0x87};
    return sid;
}

bool TrustedOwner(const std::vector<unsigned char>& owner, const std::vector<unsigned char>& user)
{
    // The empty test comes first because an unknown owner would otherwise equal an empty user and
    // be accepted. SIDs are compared byte for byte, so the binary form must be exact.
    return !owner.empty() && (owner == AdministratorsSid() || owner == SystemSid() ||
                              owner == InstallerServiceSid() || owner == user);
}

std::vector<unsigned char> PrivateFolderSecurity(const std::vector<unsigned char>& userSid, uint32_t userAccess)
{
    std::vector<AllowEntry> entries;
    // An empty SID names nobody and must not become an entry; the folder is then left to
    // Administrators and SYSTEM.
    if (!userSid.empty())
        entries.push_back({userSid, userAccess, kInheritToAll});
    entries.push_back({AdministratorsSid(), kFileAllAccess, kInheritToAll});
    entries.push_back({SystemSid(), kFileAllAccess, kInheritToAll});
    return SecurityDescriptor({}, entries, true);
}

std::string EntryPath(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    for (char c : name)
        path += c == '/' ? '\\' : c;
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

uint64_t RoomNeeded(const ZipIndex& index, uint64_t clusterSize)
{
    // Avoids a division by zero when the cluster size is unknown; files then count their plain
    // size.
    if (clusterSize == 0)
        clusterSize = 1;
    uint64_t room = 0;
    // With clusters of 4096, a file of 5000 bytes takes (5000 + 4095) / 4096 = 2 clusters, 8192
    // bytes; an empty file takes none.
    for (const ZipEntry& e : index.entries)
        room += e.folder ? clusterSize : (e.size + clusterSize - 1) / clusterSize * clusterSize;
    return room;
}

bool KeepsFolder(unsigned long exitCode)
{
    // The Windows Installer codes for a restart already started (1641) and one still required
    // (3010).
    return exitCode == 1641 || exitCode == 3010;
}

ResumeNeeds DecideResume(const std::string& resumeCommand, const std::vector<std::string>& folderForms,
                         const std::string& setupName)
{
    std::string program;
    // Quotes are dropped wherever they stand and letters lowered, so the quoted and bare spellings
    // compare alike.
    for (char c : resumeCommand)
        if (c != '"')
            program += LowerAscii(c);
    while (!program.empty() && (program.back() == ' ' || program.back() == '\t'))
        program.pop_back();
    if (program.empty())
        return ResumeNeeds::Nothing;
    for (const std::string& form : folderForms) {
        std::string folder;
        for (char c : form)
            folder += LowerAscii(c);
        if (folder.empty())
            continue;
        // The closing backslash keeps C:\T\setup-1 from matching a program in C:\T\setup-12.
        if (folder.back() != '\\')
            folder += '\\';
        if (program.compare(0, folder.size(), folder) != 0)
            continue;
        std::string setup;
        for (char c : setupName)
            setup += LowerAscii(c);
        // All that follows the folder must be the setup name: setup.exe in a subfolder, or
        // followed by arguments, gives OtherInside. The first matching form decides.
        return program.substr(folder.size()) == setup ? ResumeNeeds::SetupInside
                                                      : ResumeNeeds::OtherInside;
    }
    return ResumeNeeds::Nothing;
}

bool IsRelativePath(const std::string& path)
{
    // An empty path counts as relative.
    return !(path.size() >= 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'))) &&
           !(path.size() >= 1 && (path[0] == '\\' || path[0] == '/'));
}

bool IsResumeCopy(const std::string& program, const std::vector<std::string>& bases)
{
    const size_t slash = program.find_last_of('\\');
    if (slash == std::string::npos)
        return false;
    const size_t start = program.find_last_of('\\', slash - 1);
    if (start == std::string::npos)
        return false;
    const std::string folder = program.substr(start + 1, slash - start - 1);
    // The length without the terminating zero; sizeof gives it only while the prefix is an array,
    // not a pointer.
    const size_t prefix = sizeof kResumeFolderPrefix - 1;
    if (folder.size() != prefix + 16 || !EqualNoCase(folder.substr(0, prefix), kResumeFolderPrefix) ||
        folder.find_first_not_of("0123456789abcdefABCDEF", prefix) != std::string::npos)
        return false;
    // The text up to and including the backslash before the folder must equal a base entirely, so
    // a copy nested deeper is refused.
    for (const std::string& base : bases)
        if (!base.empty() && EqualNoCase(program.substr(0, start + 1), base))
            return true;
    return false;
}

bool IsSetupProgramName(const std::string& name)
{
    // Five characters are the least, one before .exe; testing the length first also keeps the
    // substr start from wrapping below zero.
    if (name.size() < 5 || name.size() >= kSealNameSize || !EqualNoCase(name.substr(name.size() - 4), ".exe"))
        return false;
    for (char c : name)
        if (c <= ' ' || c > '~' || c == '\\' || c == '/' || c == ':')
            return false;
    return true;
}
