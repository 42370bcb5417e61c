/*
 * Builds a one-file setup in memory and writes it out at the very end. RunPackTool reads the
 * options, has the medium checked, lists the files and refuses what cannot be packed; then it
 * loads the starter into one byte string, which takes on the product's identity, the ZIP archive
 * and the seal, in that order. StarterWouldRefuse reads the result back before WriteHostFile
 * touches the disk, so an earlier refusal leaves an existing output file alone. Refusals go to
 * err, the checker's findings and the closing line to out.
 */
#include "check/PackTool.h"

#include "SetupVersion.h"

#include "check/MediumCheck.h"
#include "check/PackSources.h"
#include "config/AsciiCase.h"
#include "pack/ArchiveSeal.h"
#include "pack/ProgramIdentity.h"
#include "pack/StarterRules.h"
#include "pack/StarterTexts.h"
#include "pack/ZipArchive.h"
#include "pack/ZipWriter.h"

#include <algorithm>

const char kDefaultStarter[] = "setup-starter.exe";

namespace {

// The parser takes the options for the identity's texts from IdentityKeys(), so a key added there
// needs its line here by hand.
const char kUsage[] =
    "usage: setup-pack [options] MEDIUM_DIR\n"
    "Packs an installation medium folder into one setup program.\n"
    "\n"
    "  -o FILE           the program to write (default: setup-packed.exe); inside\n"
    "                    the medium folder it is left out of the archive\n"
    "  --exe NAME        the setup's executable on the medium (default: setup.exe),\n"
    "                    as setup-check --exe; the one-file program runs it\n"
    "  --starter FILE    the starter to put in front (default: setup-starter.exe\n"
    "                    beside setup-pack)\n"
    "  --icon FILE.ico   the program's icon (default: [Pack] Icon, else setup.exe's)\n"
    "  --product-name TEXT, --company TEXT, --product-version N.N.N.N,\n"
    "  --file-description TEXT, --copyright TEXT\n"
    "                    the program's version resource (default: the [Pack]\n"
    "                    section's keys; the product name from [Setup] Name)\n"
    "  --compression lzma|deflate\n"
    "                    lzma (the default): each file in the smallest of LZMA,\n"
    "                    Deflate and stored; deflate: Deflate or stored only, which\n"
    "                    every ZIP tool reads\n"
    "  --strict          warnings of the medium check refuse too\n"
    "  --version         print the version and end\n"
    "\n"
    "Exit code: 0 written, 1 refused (nothing written), 2 usage error.\n";

std::string Counted(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Lowers only a, and only A to Z, so b has to come in lower case: a "SETUP.EXE" matches a b
// "setup.exe", but not the other way round.
bool SameLetters(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    // Both have to end together: "setup.ex" runs out while b still has an 'e', so it does not
    // match.
    return i == a.size() && !b[i];
}

// What the starter would make of the program: "" when it runs it.
std::string StarterWouldRefuse(const std::string& program, const std::string& setup)
{
    CMemoryBytes file(reinterpret_cast<const unsigned char*>(program.data()), program.size());
    // The steps build on each other: without a readable index there are no entries to look up, to
    // hold against the seal or to unpack.
    const ZipIndex index = ReadZipIndex(file);
    if (index.error != ZipError::None)
        return "the starter would refuse the archive: " + index.detail;
    if (!FindZipEntry(index, setup.c_str()))
        return "the starter would find no " + setup + " in the archive";
    // Stricter than OpenPackedMedium, which lets a program without a seal pass: this one has just
    // been sealed, so anything but a match is a failure.
    if (CheckSeal(file, index) != SealCheck::Matches)
        return "the archive does not match its seal";
    // The callback drops the unpacked bytes and returns true to go on; only the status counts.
    // Folder entries have nothing to unpack.
    for (const ZipEntry& e : index.entries)
        if (!e.folder &&
            ExtractZipEntry(file, e,
                            [](void*, const unsigned char*, size_t) { return true; },
                            nullptr) != ExtractStatus::Ok)
            return e.name + ": does not unpack as it was packed";
    return std::string();
}

}  // namespace

// Runs the whole command and returns one of the kPack codes. A wrong command line, folder, starter
// or icon file gives kPackUsage; a medium or program that cannot be packed or written gives
// kPackRefused.
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool strict = false;
    PackCompression compression = PackCompression::Lzma;
    std::string dir, output = "setup-packed.exe", starter, exe, icon;
    // The identity's texts from the command line, each with whether it was given.
    ProgramIdentity given;
    std::vector<bool> isGiven(IdentityKeys().size(), false);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Ends as the index of the identity option that a names, or as the size of the table when
        // it names none; the branches below rely on that.
        size_t field = 0;
        while (field < IdentityKeys().size() && a != IdentityKeys()[field].option)
            ++field;
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return kPackWritten;
        }
        if (a == "--version") {
            out << "setup-pack " SETUP_VERSION_TEXT "\n";
            return kPackWritten;
        }
        if (a == "--strict") {
            strict = true;
        } else if (a == "--compression") {
            // With no word after the option the method stays empty and fails the test below, so a
            // missing argument gets the same message as a wrong one.
            const std::string method = i + 1 < args.size() ? args[++i] : std::string();
            if (method != "lzma" && method != "deflate") {
                err << "setup-pack: --compression takes lzma or deflate\n" << kUsage;
                return kPackUsage;
            }
            compression = method == "lzma" ? PackCompression::Lzma : PackCompression::Deflate;
        } else if (field < IdentityKeys().size() && i + 1 < args.size()) {
            // Taken as the value even when it begins with '-'. As the last word, the option does
            // not get here but falls through to the "missing argument" message. Given twice, the
            // later value wins.
            const std::string& value = args[++i];
            std::string problem = IdentityTextProblem(value);
            if (problem.empty() && a == "--product-version")
                problem = VersionProblem(value);
            if (!problem.empty()) {
                err << "setup-pack: " << a << " " << value << ": " << problem << "\n";
                return kPackUsage;
            }
            given.*IdentityKeys()[field].field = value;
            isGiven[field] = true;
        } else if ((a == "-o" || a == "--starter" || a == "--exe" || a == "--icon") &&
                   i + 1 < args.size()) {
            (a == "-o" ? output : a == "--exe" ? exe : a == "--icon" ? icon : starter) = args[++i];
        } else if (a.compare(0, 6, "--exe=") == 0 && a.size() > 6) {
            // "--exe=" with nothing after it is kept out by the size test and ends as an unknown
            // option.
            exe = a.substr(6);
        } else if (a.size() > 1 && a[0] == '-') {
            err << "setup-pack: unknown option or missing argument: " << a << "\n" << kUsage;
            return kPackUsage;
        } else if (dir.empty()) {
            // A lone "-" gets here too and is taken as a folder name, since the option test asks
            // for more than one character.
            dir = a;
        } else {
            err << "setup-pack: one medium folder only\n" << kUsage;
            return kPackUsage;
        }
    }
    if (dir.empty()) {
        err << "setup-pack: no medium folder given\n" << kUsage;
        return kPackUsage;
    }
    // Looked for beside the tool, not in the current folder; ProgramFolder's result already ends
    // in a separator.
    if (starter.empty())
        starter = ProgramFolder() + kDefaultStarter;

    // The checker's rules first, with its output.
    std::unique_ptr<IMediumFiles> medium = OpenMediumFolder(dir);
    if (!medium) {
        err << "setup-pack: " << dir << ": not a folder\n";
        return kPackUsage;
    }
    CheckRequest request;
    request.exeName = exe;
    // Besides the findings, the result carries the [Pack] identity, the product name, the messages
    // and the language, all used further down.
    const CheckResult check = CheckMedium(*medium, request);
    for (const Diagnostic& d : check.diagnostics)
        out << FormatDiagnostic(d, dir) << "\n";
    const int errors = check.Count(Severity::Error), warnings = check.Count(Severity::Warning);
    // Errors refuse in any case, warnings only under --strict: no errors and two warnings go on to
    // packing without it and return kPackRefused with it.
    if (errors > 0 || (strict && warnings > 0)) {
        err << "setup-pack: " << dir << ": the medium check found "
            << Counted(static_cast<size_t>(errors), "error", "errors") << " and "
            << Counted(static_cast<size_t>(warnings), "warning", "warnings")
            << "; nothing written\n";
        return kPackRefused;
    }

    // The starter runs the program named in its seal: a file at the top of
    // the medium, its name short enough for the room there.
    const std::string program = exe.empty() ? std::string(kSetupEntry) : exe;
    if (!IsSetupProgramName(program)) {
        err << "setup-pack: --exe " << exe << ": a one-file setup runs a program at the top of "
            << "the medium whose name ends in .exe, in printable ASCII without blanks and shorter "
            << "than " << kSealNameSize << " characters; nothing written\n";
        return kPackRefused;
    }

    std::vector<PackSource> sources;
    std::string error;
    if (!ListPackSources(dir, sources, error)) {
        err << "setup-pack: " << error << "; nothing written\n";
        return kPackRefused;
    }
    // The program written into the medium folder is no part of the medium:
    // packing twice there gives the same program both times.
    const std::string self = NameInsideFolder(dir, output);
    if (!self.empty()) {
        out << "setup-pack: " << self << " is the program being written: left out of the "
                                         "archive\n";
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [&self](const PackSource& s) {
                                         // Windows names the same file in any case.
                                         return kPathSeparator == '\\' ? SameLetters(s.name, self.c_str())
                                                                       : s.name == self;
                                     }),
                      sources.end());
    }
    std::vector<std::string> names;
    for (const PackSource& s : sources)
        names.push_back(s.name);
    // All problems are printed before the refusal, so one run shows each name that has to change.
    const std::vector<std::string> problems = PackNameProblems(names);
    for (const std::string& problem : problems)
        err << "setup-pack: " << problem << "\n";
    if (!problems.empty()) {
        err << "setup-pack: " << dir << ": "
            << Counted(problems.size(), "name", "names") << " a one-file setup cannot carry"
            << "; nothing written\n";
        return kPackRefused;
    }
    std::string setup, lowered;  // as the medium spells it; as letters compare
    // Lowered because SameLetters needs its second argument so: --exe Setup.EXE becomes
    // "setup.exe" and finds "SETUP.exe". From here on setup holds the medium's spelling, which the
    // exact comparisons, the seal and the read-back use.
    for (char c : program)
        lowered += LowerAscii(c);
    uint64_t total = 0;
    for (const PackSource& s : sources) {
        if (SameLetters(s.name, lowered.c_str()))
            setup = s.name;
        total += s.size;
    }
    if (setup.empty()) {
        err << "setup-pack: " << dir << ": no " << program
            << " in the medium's folder; nothing written\n";
        return kPackRefused;
    }
    // ZIP's plain size and offset fields have 32 bits, and 0xffffffff is kept as the mark for
    // ZIP64, so a total of 4294967294 passes and 4294967295 does not. The sizes come from the
    // listing, so a medium too large is refused before its files are loaded.
    if (total >= 0xffffffffull) {
        err << "setup-pack: " << dir << ": the medium is larger than 4 GiB; nothing written\n";
        return kPackRefused;
    }

    std::string bytes;
    // The size test comes before the two letters, as an empty or one-byte file has no bytes[1].
    // "MZ" opens every DOS and Windows executable.
    if (!ReadHostFile(starter, bytes) || bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') {
        err << "setup-pack: " << starter << ": no starter program there (--starter FILE)\n";
        return kPackUsage;
    }
    const unsigned char* image = reinterpret_cast<const unsigned char*>(bytes.data());
    // An unsigned starter has its data end at the file's end. A signature covers the program's
    // bytes, so the new resources and the archive would make it invalid.
    if (SignedDataEnd(image, bytes.size()) != bytes.size()) {
        err << "setup-pack: " << starter
            << ": the starter is signed; sign the packed program instead\n";
        return kPackRefused;
    }

    // The product's face: the command line over the [Pack] section, the
    // product's name and setup.exe's icon where neither gives one.
    ProgramIdentity identity = check.identity;
    // The flag decides, not the text, so an accepted empty value still replaces the one from
    // [Pack]. An empty product name then falls back to the checker's just below.
    for (size_t k = 0; k < IdentityKeys().size(); ++k)
        if (isGiven[k])
            identity.*IdentityKeys()[k].field = given.*IdentityKeys()[k].field;
    if (identity.productName.empty())
        identity.productName = check.productName;
    // The starter's texts, where the medium asks for a language or words its
    // own.
    const std::vector<StarterLanguage> languages = StarterLanguagesOf(check.messages, check.language);
    if (!languages.empty())
        identity.starterTexts = StarterTextsBytes(languages);
    // On Windows ':' ends the folder part too: "out\my.exe" and "D:my.exe" both give "my.exe".
    const size_t slash = output.find_last_of(kPathSeparator == '\\' ? "\\/:" : "/");
    identity.originalName = slash == std::string::npos ? output : output.substr(slash + 1);
    if (!icon.empty()) {
        std::vector<IconImage> images;
        // Cleared because ReadHostFile sets no reason: if error is still empty after a failure,
        // the message says "cannot be read".
        error.clear();
        if (!ReadHostFile(icon, identity.icon) || !ReadIconFile(identity.icon, images, error)) {
            err << "setup-pack: --icon " << icon << ": "
                << (error.empty() ? std::string("cannot be read") : error) << "\n";
            return kPackUsage;
        }
    }

    // Holds every file's bytes at once, in the order of the listing. A folder's item has a name
    // and no bytes.
    std::vector<PackItem> items;
    for (const PackSource& s : sources) {
        PackItem item;
        item.name = s.name;
        if (s.name.back() != '/') {
            // Undoes the naming of the listing: on Windows "data/x.txt" under "D:\cd" becomes
            // "D:\cd\data\x.txt".
            std::string path = dir;
            if (path.back() != '/' && path.back() != kPathSeparator)
                path += kPathSeparator;
            for (char c : s.name)
                path += c == '/' ? kPathSeparator : c;
            if (!ReadHostFile(path, item.bytes)) {
                err << "setup-pack: " << s.name << ": cannot be read; nothing written\n";
                return kPackRefused;
            }
            // Only the program that the starter runs is tested; other executables on the medium
            // are packed as they are.
            const std::string notAProgram = s.name == setup ? WindowsProgramProblem(item.bytes) : "";
            if (!notAProgram.empty()) {
                err << "setup-pack: " << s.name << ": " << notAProgram << "; nothing written\n";
                return kPackRefused;
            }
        }
        // An icon from --icon or [Pack] is already there and wins. This has to happen before the
        // item is moved away and before ApplyIdentity uses the icon.
        if (identity.icon.empty() && s.name == setup) {
            // A resource tree the reader refuses may still run (the system
            // looks up one path through it): the program is packed, without
            // its icon, and the reason told. A file that is no PE image at
            // all was let through above and goes without a word.
            std::vector<PeResource> resources;
            // rfind with position 0 asks whether error begins with kUnreadableResources; other
            // reasons stay silent.
            if (ReadPeResources(item.bytes, resources, error))
                identity.icon = IconFileOfProgram(resources);
            else if (error.rfind(kUnreadableResources, 0) == 0)
                out << "setup-pack: " << s.name << ": " << error
                    << "; the one-file program gets no icon from it\n";
        }
        items.push_back(std::move(item));
    }
    // Done while bytes is still the bare starter. The resources belong to its image, so they have
    // to be in place before the archive is put behind it.
    if (!ApplyIdentity(bytes, identity, error)) {
        err << "setup-pack: " << starter << ": " << error << "; nothing written\n";
        return kPackRefused;
    }
    if (!AppendZipArchive(bytes, items, error, compression)) {
        err << "setup-pack: " << error << "; nothing written\n";
        return kPackRefused;
    }
    // Comes after the archive, which the seal has to match; a later change to the archive would
    // break it. The default program is passed as an empty name in whatever case the medium spells
    // it, another one by the medium's spelling.
    if (!SealProgram(bytes, error, SameLetters(setup, kSetupEntry) ? std::string() : setup)) {
        err << "setup-pack: " << starter << ": " << error << "; nothing written\n";
        return kPackRefused;
    }
    // Read back with the starter's own reader: nothing is written that the
    // starter would refuse.
    const std::string problem = StarterWouldRefuse(bytes, setup);
    if (!problem.empty()) {
        err << "setup-pack: " << problem << "; nothing written\n";
        return kPackRefused;
    }
    if (!WriteHostFile(output, bytes)) {
        err << "setup-pack: " << output << ": cannot be written\n";
        return kPackRefused;
    }
    // Counts only names without a closing '/': two folders and three files are told as "3 files".
    // The byte count beside it is that of the whole program, starter included.
    size_t files = 0;
    for (const PackSource& s : sources)
        files += s.name.back() != '/';
    out << "setup-pack: " << output << ": " << Counted(files, "file", "files") << ", "
        << bytes.size() << " bytes\n";
    return kPackWritten;
}
