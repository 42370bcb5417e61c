// setup-pack on media written by the test: the checker's verdict first, the
// output reproducible and readable by the standard tools, and every medium
// it cannot pack faithfully refused with nothing written. setup-check reads
// the packed program as it reads the folder.
#include "check/CheckTool.h"
#include "check/MediumCheck.h"
#include "check/PackTool.h"
#include "check/PackedMedium.h"
#include "pack/ArchiveSeal.h"
#include "pack/ZipArchive.h"
#include "tests/host/TestImages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A scratch folder per object: the constructor creates it, Path and Write build names below it,
// and the destructor deletes the whole tree. A test can hold several at once, since each gets a
// name of its own from mkdtemp.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the unique letters over the six X in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/setup-pack-XXXXXX";
        const char* made = mkdtemp(pattern);
        // EXPECT and not ASSERT: the fatal form returns from the function, which gtest does not
        // allow in a constructor.
        EXPECT_NE(nullptr, made);
        m_dir = made ? made : "";
    }
    ~TempDir()
    {
        // An empty m_dir means the folder was not created, and there is nothing to delete then.
        if (!m_dir.empty())
            nftw(m_dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) {
                // FTW_DEPTH hands over a folder after its contents, so that remove finds it empty;
                // in the other order it would fail on the first folder. FTW_PHYS reports a link as
                // itself, so the walk deletes the link a test made and does not follow it. A
                // nonzero result ends the walk.
                return remove(path);
            }, 16, FTW_DEPTH | FTW_PHYS);
    }
    // The object owns its folder: a copy would delete it a second time, or while the other still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& rel) const { return m_dir + "/" + rel; }
    // Creates the parent folders on the way, and replaces a file that exists. A name ending in a
    // slash makes just the folder: "medium/jre/lib/" creates medium, medium/jre and medium/jre/lib
    // and writes no file. The name must not be empty, because its last character is read.
    void Write(const std::string& rel, const std::string& bytes = std::string()) const
    {
        // One turn per slash, from the left, so that a parent exists before its child. mkdir fails
        // for a folder that is there already; its result is not looked at, which lets calls share
        // parents.
        for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            mkdir(Path(rel.substr(0, slash)).c_str(), 0755);
        if (rel.back() != '/')
            std::ofstream(Path(rel), std::ios::binary) << bytes;
    }
    bool Exists(const std::string& rel) const { return access(Path(rel).c_str(), F_OK) == 0; }
    // A file that cannot be opened reads as an empty string, so a test that depends on its
    // presence has to check Exists or the content.
    std::string Read(const std::string& rel) const
    {
        std::ifstream in(Path(rel), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_dir;
};

const std::string kIni =
    "[Setup]\nExitImmediately=1\nCheckWinsockVersion=0\n"
    "[Java]\nInstallerJar=setup*.jar\nClassPath=.\n"
    "[JVM]\nPath=jre\nRequiredMajorVersion=1\nRequiredMinorVersion=4\nRequiredBuildVersion=2\n"
    "RequiredVendor=SUN\nRequiredType=JRE\n";

// A starter as setup-pack needs one: a PE header (for its checksum) and the
// empty slot for the archive's seal.
std::string FakeStarter(const std::string& text = "MZ the starter's image")
{
    // The image is 0x80 + 24 + 224 = 376 bytes before the slot: the header's offset, the signature
    // with the file header, and the optional header. The text has to end before 0x3c, or the
    // offset written there would overwrite it.
    std::string pe = text + std::string(0x80 + 24 + 224 - text.size(), '\0');
    // The four bytes at 0x3c give the PE header's offset; the other three stay zero, so it reads
    // as 0x80.
    pe[0x3c] = static_cast<char>(0x80);
    // The length is given because a plain literal would end at its first NUL and lose both zero
    // bytes of the signature.
    pe.replace(0x80, 4, std::string("PE\0\0", 4));
    // The optional header's size, 16 bytes into the file header that follows the four signature
    // bytes. 224 fits in the low byte.
    pe[0x80 + 20] = static_cast<char>(224);
    // 0x0b and 0x01 are the little-endian 0x10b that marks a 32-bit optional header.
    pe[0x80 + 24] = 0x0b;
    pe[0x80 + 25] = 0x01;
    // The slot is a marker of 16 characters and 32 zero bytes for the digest. Text follows it, so
    // the slot does not end the starter; the renaming test finds its place by that text.
    return pe + "ONE-FILE" + " SEAL v1" + std::string(32, '\0') + "the rest of the image";
}

// A medium that checks clean, in medium/ of the folder, and a starter.
void WriteMedium(const TempDir& t, const std::string& ini = kIni)
{
    // The first two letters matter: a setup.exe that does not begin with "MZ" is refused by packer
    // and checker.
    t.Write("medium/setup.exe", "MZ setup");
    t.Write("medium/setup.ini", ini);
    std::string jar;
    // Long and repetitive, so that the compression methods have something to shrink and their
    // outputs differ in size.
    for (int i = 0; i < 2000; ++i)
        jar += "class " + std::to_string(i) + "\n";
    t.Write("medium/setup.jar", jar);
    t.Write("medium/jre/bin/javaw.exe", "MZ javaw");
    t.Write("medium/jre/bin/java.exe", "MZ java");
    // An empty folder, which has to survive as an entry of its own. With jre/ and jre/bin/ the
    // medium has three folders beside its five files.
    t.Write("medium/jre/lib/");
    // Beside the medium and not in it, so the starter is not packed as a file.
    t.Write("starter.exe", FakeStarter());
}

// Runs the tool in this process and returns its exit code, with both streams replaced in out and
// err. Empty args stand for the usual command: this folder's starter, out.exe and medium. Args
// that are not empty replace that command whole, so a test that adds one option has to spell out
// the rest.
int Pack(const TempDir& t, std::vector<std::string> args, std::string& out, std::string& err)
{
    if (args.empty())
        args = {"--starter", t.Path("starter.exe"), "-o", t.Path("out.exe"), t.Path("medium")};
    std::ostringstream o, e;
    const int code = RunPackTool(args, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// Runs a command through the shell and returns its output, error stream included. The status is
// what pclose gives, a wait status and not the plain exit code, so comparing it with zero is
// meaningful and comparing it with another code is not. It is -1 when the command could not be
// started.
std::string Shell(const std::string& command, int& status)
{
    std::string output;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return output;
    }
    char buf[4096];
    size_t n;
    // Reads to the end before pclose; a command still writing to a closed pipe would be cut short
    // and its status spoiled.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    status = pclose(p);
    return output;
}

TEST(PackTool, WritesStarterAndMediumReproducibly)
{
    // Packs the same medium twice and compares the bytes, then reads the archive's index back out
    // of the whole program.
    TempDir t;
    WriteMedium(t);
    std::string out, err;
    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
    // Five files: the three folders are entries of the archive but are not counted here.
    EXPECT_NE(std::string::npos, out.find("setup-pack: " + t.Path("out.exe") + ": 5 files, ")) << out;
    const std::string first = t.Read("out.exe");
    EXPECT_EQ(0u, first.find("MZ the starter's image"));
    // Sealed with the digest of the archive, and the PE checksum set.
    CMemoryBytes bytes(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    const ZipIndex sealed = ReadZipIndex(bytes);
    EXPECT_EQ(SealCheck::Matches, CheckSeal(bytes, sealed));
    // The checksum lies 64 bytes into the optional header, which starts at 0x80 + 24. FakeStarter
    // leaves it zero, so a set bit in its three low bytes shows that the packer wrote it.
    EXPECT_NE(0, first[0x80 + 24 + 64] | first[0x80 + 24 + 65] | first[0x80 + 24 + 66]);
    // The temporary name must be gone once the program has its final one.
    EXPECT_FALSE(t.Exists("out.exe.part"));

    // Again, with the files touched since: the same bytes.
    utime(t.Path("medium/setup.jar").c_str(), nullptr);
    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
    EXPECT_EQ(first, t.Read("out.exe"));

    // The reader gets the whole program, starter included, and has to find the archive behind it.
    const ZipIndex index =
        ReadZipIndex(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    std::vector<std::string> names;
    for (const ZipEntry& e : index.entries)
        names.push_back(e.name);
    // The order is part of the promise of equal bytes: names sorted by byte value, folders with a
    // closing slash ahead of their contents. "java.exe" precedes "javaw.exe" because a dot sorts
    // below "w".
    EXPECT_EQ((std::vector<std::string>{"jre/", "jre/bin/", "jre/bin/java.exe",
                                        "jre/bin/javaw.exe", "jre/lib/", "setup.exe", "setup.ini",
                                        "setup.jar"}),
              names);
}

// Deflate, asked for, is what every ZIP tool reads: unzip tests it. The
// default, with LZMA entries, 7z tests and unzip lists.
TEST(PackTool, StandardToolsReadTheOutput)
{
    int status = 0;
    // Succeeds only if the shell finds both programs; otherwise the test is skipped and does not
    // fail.
    Shell("command -v unzip && command -v 7z", status);
    if (status != 0)
        GTEST_SKIP() << "unzip or 7z missing (scripts/deps.sh installs them)";
    TempDir t;
    WriteMedium(t);
    std::string out, err;
    ASSERT_EQ(kPackWritten, Pack(t, {"--compression", "deflate", "--starter", t.Path("starter.exe"),
                                     "-o", t.Path("out.exe"), t.Path("medium")}, out, err)) << err;
    // Kept now, because the second pack below overwrites out.exe and the two sizes are compared.
    const std::string deflated = t.Read("out.exe");
    const std::string tested = Shell("unzip -t '" + t.Path("out.exe") + "'", status);
    EXPECT_EQ(0, status) << tested;
    // unzip exits with a warning about extra bytes when an archive's offsets ignore what stands in
    // front of it. Its absence shows that the offsets count from the start of the program.
    EXPECT_EQ(std::string::npos, tested.find("warning")) << tested;
    EXPECT_NE(std::string::npos, tested.find("No errors detected")) << tested;
    const std::string listed = Shell("7z l '" + t.Path("out.exe") + "'", status);
    EXPECT_EQ(0, status) << listed;
    EXPECT_NE(std::string::npos, listed.find("jre/bin/javaw.exe")) << listed;
    EXPECT_NE(std::string::npos, listed.find("setup.ini")) << listed;

    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
    const std::string packed = t.Read("out.exe");
    const ZipIndex index = ReadZipIndex(reinterpret_cast<const unsigned char*>(packed.data()), packed.size());
    const ZipEntry* jar = FindZipEntry(index, "setup.jar");
    ASSERT_NE(nullptr, jar);
    // 14 is the ZIP format's number for LZMA. The large, repetitive jar is the entry to look at,
    // since a tiny file may be stored instead.
    EXPECT_EQ(14, jar->method);
    EXPECT_LT(packed.size(), deflated.size());
    const std::string lzmaTested = Shell("7z t '" + t.Path("out.exe") + "'", status);
    EXPECT_EQ(0, status) << lzmaTested;
    EXPECT_NE(std::string::npos, lzmaTested.find("Everything is Ok")) << lzmaTested;
    const std::string lzmaListed = Shell("unzip -l '" + t.Path("out.exe") + "'", status);
    EXPECT_EQ(0, status) << lzmaListed;
    EXPECT_NE(std::string::npos, lzmaListed.find("setup.jar")) << lzmaListed;
    // unzip counts folders as well: five files and three folders make eight, where setup-pack
    // itself says five.
    EXPECT_NE(std::string::npos, lzmaListed.find("8 files")) << lzmaListed;
}

TEST(PackTool, RefusesWhatItCannotPackAndWritesNothing)
{
    // One way to spoil a good medium per row. The lambdas capture nothing, which lets them convert
    // to plain function pointers; they get the folder as an argument. The message is a part of the
    // error text, and the code tells a refused medium from a wrong command line.
    struct Case {
        const char* what;
        void (*spoil)(const TempDir&);
        const char* message;
        int code;
    } cases[] = {
        {"an error of the check", [](const TempDir& t) { remove(t.Path("medium/setup.jar").c_str()); },
         "the medium check found 1 error", kPackRefused},
        {"a link", [](const TempDir& t) {
             EXPECT_EQ(0, symlink("setup.ini", t.Path("medium/link.ini").c_str()));
         }, "link.ini: a link", kPackRefused},
        {"a pipe", [](const TempDir& t) { EXPECT_EQ(0, mkfifo(t.Path("medium/jre/fifo").c_str(), 0600)); },
         "jre/fifo: a special file", kPackRefused},
        {"a name outside ASCII", [](const TempDir& t) { t.Write("medium/caf\xc3\xa9.txt", "x"); },
         "outside printable ASCII", kPackRefused},
        {"a device name", [](const TempDir& t) { t.Write("medium/jre/aux.txt", "x"); },
         "jre/aux.txt: the name holds a device name", kPackRefused},
        {"no setup.exe", [](const TempDir& t) {
             // Both files move together, so the medium still has a matching program and INI file,
             // just not under the name the packer looks for by default.
             rename(t.Path("medium/setup.exe").c_str(), t.Path("medium/other.exe").c_str());
             rename(t.Path("medium/setup.ini").c_str(), t.Path("medium/other.ini").c_str());
         }, "no setup.exe", kPackRefused},
        {"over 4 GiB", [](const TempDir& t) {
             // Sparse: no disk space is taken.
             const int fd = open(t.Path("medium/big.bin").c_str(), O_CREAT | O_WRONLY, 0600);
             // 0x100000000 is 2 to the 32nd, one more than a 32-bit size field can hold, so this
             // is the smallest size that has to be refused.
             EXPECT_EQ(0, ftruncate(fd, 0x100000000ll));
             close(fd);
         }, "larger than 4 GiB", kPackRefused},
        {"a signed starter", [](const TempDir& t) {
             // A starter with a certificate table, built by hand. The header sits at 0x40, which
             // makes the image 64 + 24 + 224 = 312 bytes.
             std::string pe(0x40 + 24 + 224, '\0');
             pe[0] = 'M';
             pe[1] = 'Z';
             pe[0x3c] = 0x40;
             pe.replace(0x40, 4, std::string("PE\0\0", 4));
             pe[0x40 + 20] = static_cast<char>(224);
             pe[0x40 + 24] = 0x0b;
             pe[0x40 + 25] = 0x01;
             // The number of data directories, 92 bytes into the optional header. Without it the
             // entry filled in below would not count as present.
             pe[0x40 + 24 + 92] = 16;
             // The directories begin at offset 96 of the optional header and take 8 bytes each.
             // The certificate table is number 4, hence 32 bytes further.
             const size_t dir = 0x40 + 24 + 96 + 32;
             // This directory holds a file offset, not a memory address. It points at the end of
             // the image: 312 is 0x138, stored as 0x38 and 0x01. The size 8 matches the eight
             // bytes appended on writing.
             pe[dir] = static_cast<char>(pe.size() & 0xff);
             pe[dir + 1] = static_cast<char>(pe.size() >> 8);
             pe[dir + 4] = 8;
             t.Write("starter.exe", pe + std::string(8, '\x30'));
         }, "the starter is signed", kPackRefused},
        {"no starter", [](const TempDir& t) { remove(t.Path("starter.exe").c_str()); },
         "no starter program there", kPackUsage},
        {"a starter without a seal slot",
         [](const TempDir& t) { t.Write("starter.exe", "MZ an older starter"); },
         "no slot for the archive's seal", kPackRefused},
        {"a packed program as the starter", [](const TempDir& t) {
             std::string out, err;
             EXPECT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
             // Moves the program and does not copy it: the loop expects out.exe to be missing
             // after the refused second pack.
             rename(t.Path("out.exe").c_str(), t.Path("starter.exe").c_str());
         }, "sealed already", kPackRefused},
        // Linux keeps both; Windows, and so the starter, cannot.
        {"names equal but for case", [](const TempDir& t) {
             t.Write("medium/notes/readme.txt", "a");
             t.Write("medium/notes/README.txt", "b");
         }, "notes/README.txt and notes/readme.txt: names equal but for case", kPackRefused},
    };
    for (const Case& c : cases) {
        // A new folder per row, so that one row's damage cannot cause the next row's refusal.
        TempDir t;
        WriteMedium(t);
        c.spoil(t);
        std::string out, err;
        EXPECT_EQ(c.code, Pack(t, {}, out, err)) << c.what;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.what << ": " << err;
        EXPECT_FALSE(t.Exists("out.exe")) << c.what;
        // A refusal must not leave the half-written file behind either.
        EXPECT_FALSE(t.Exists("out.exe.part")) << c.what;
    }

    // --strict refuses warnings too.
    TempDir t;
    // The added key falls into [JVM], the last section of kIni, and earns a warning but no error.
    // The same medium therefore fails with --strict and packs without it below.
    WriteMedium(t, kIni + "quiet=1\n");
    std::string out, err;
    EXPECT_EQ(kPackRefused, Pack(t, {"--strict", "--starter", t.Path("starter.exe"), "-o",
                                     t.Path("out.exe"), t.Path("medium")}, out, err));
    // The checker's findings are on the output stream; the refusals in the table above are looked
    // for on the error stream.
    EXPECT_NE(std::string::npos, out.find("warning: key \"quiet\" is not recognised")) << out;
    EXPECT_FALSE(t.Exists("out.exe"));
    EXPECT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;

    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-o"}, {"--color", "x"}, {"a", "b"}, {"--compression"}, {"--compression", "xz"}}) {
        // The empty row is passed over because Pack would turn it into the usual command, which
        // succeeds.
        if (args.empty())
            continue;
        EXPECT_EQ(kPackUsage, Pack(t, args, out, err));
    }
}

TEST(PackTool, SetupCheckReadsThePackedMediumAsTheFolder)
{
    TempDir t;
    WriteMedium(t, kIni + "quiet=1\n");
    t.Write("medium/notes/readme.txt", "x");
    std::string out, err;
    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;

    // The tool is told to check "." and the opener ignores that name for the real path. Both
    // reports thus name the same medium and can be compared as whole texts.
    auto check = [](const std::string& path, std::string& text) {
        std::ostringstream o, e;
        const int code = RunCheckTool({"--show-command", "."}, o, e, [&path](const std::string&) {
            return OpenMediumOrPackage(path);
        });
        text = o.str();
        return code;
    };
    std::string fromFolder, fromPackage;
    // A warning alone leaves the exit code at clean; the report is searched for it below, so the
    // comparison is not one of two empty texts.
    EXPECT_EQ(kCheckClean, check(t.Path("medium"), fromFolder));
    EXPECT_EQ(kCheckClean, check(t.Path("out.exe"), fromPackage));
    EXPECT_NE(std::string::npos, fromFolder.find("not recognised")) << fromFolder;
    EXPECT_EQ(fromFolder, fromPackage);
    ASSERT_EQ(kPackWritten, Pack(t, {"--compression", "deflate", "--starter", t.Path("starter.exe"),
                                     "-o", t.Path("deflated.exe"), t.Path("medium")}, out, err)) << err;
    EXPECT_EQ(kCheckClean, check(t.Path("deflated.exe"), fromPackage));
    EXPECT_EQ(fromFolder, fromPackage);

    // An archive changed after packing (the same length, one byte of a
    // stored file) no longer matches its seal: damaged.
    std::string bytes = t.Read("out.exe"), problem;
    std::string changed = bytes;
    // The name of this short file's content can be found in the program as it stands because it is
    // stored, not compressed. Three bytes on is its "j".
    const size_t at = changed.find("MZ javaw");
    ASSERT_NE(std::string::npos, at);
    changed[at + 3] = 'J';
    EXPECT_EQ(nullptr, OpenPackedMedium(changed, problem));
    EXPECT_NE(std::string::npos, problem.find("does not match its seal")) << problem;

    // Cut off (a packed starter, sealed, without its archive's end): damaged.
    EXPECT_EQ(nullptr, OpenPackedMedium(bytes.substr(0, bytes.size() - 1), problem));
    EXPECT_NE(std::string::npos, problem.find("damaged")) << problem;
    // A bare starter holds no medium.
    EXPECT_EQ(nullptr, OpenMediumOrPackage(t.Path("starter.exe")));
}

// Written into the medium folder, the program is left out of the archive:
// packing twice there gives the same bytes, and no archive holds another.
TEST(PackTool, LeavesItsOwnOutputOutOfTheArchive)
{
    TempDir t;
    WriteMedium(t);
    // Two spellings of one place. The second goes through jre/.. and would slip past a plain
    // comparison of the path texts.
    const std::vector<std::vector<std::string>> forms = {
        {"-o", t.Path("medium/setup-packed.exe")},
        {"-o", t.Path("medium/jre/../setup-packed.exe")},
    };
    for (const auto& form : forms) {
        std::vector<std::string> args = {"--starter", t.Path("starter.exe")};
        args.insert(args.end(), form.begin(), form.end());
        args.push_back(t.Path("medium"));
        std::string out, err, first;
        ASSERT_EQ(kPackWritten, Pack(t, args, out, err)) << err;
        // Said on the first run too, when the folder does not hold the program yet.
        EXPECT_NE(std::string::npos,
                  out.find("setup-pack: setup-packed.exe is the program being written: left out "
                           "of the archive\n"))
            << out;
        first = t.Read("medium/setup-packed.exe");
        // Now the output of the first run lies in the medium. If it were packed, the second
        // program would hold the first and be larger.
        ASSERT_EQ(kPackWritten, Pack(t, args, out, err)) << err;
        const std::string second = t.Read("medium/setup-packed.exe");
        EXPECT_EQ(first, second) << form[1];
        const ZipIndex index = ReadZipIndex(reinterpret_cast<const unsigned char*>(second.data()),
                                            second.size());
        EXPECT_EQ(nullptr, FindZipEntry(index, "setup-packed.exe"));
        // The next spelling names the same file and has to start without it.
        remove(t.Path("medium/setup-packed.exe").c_str());
    }
    // Outside the medium nothing is said.
    std::string out, err;
    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
    EXPECT_EQ(std::string::npos, out.find("left out")) << out;
}

TEST(PackTool, TellsEveryNameItCannotCarryInOneRun)
{
    TempDir t;
    WriteMedium(t);
    t.Write("medium/caf\xc3\xa9.txt", "x");
    // A single byte that is not valid UTF-8, in a folder's name. The folder is told once and its
    // file a.txt is not told again, which is why the count below is four: two names outside ASCII,
    // one device name and one pair that differs in case.
    t.Write("medium/jre/\xe4rger/a.txt", "x");
    t.Write("medium/jre/con.txt", "x");
    t.Write("medium/Setup.INI", "x");
    std::string out, err;
    EXPECT_EQ(kPackRefused, Pack(t, {}, out, err));
    for (const char* told : {"caf\xc3\xa9.txt: the name holds a character outside printable ASCII",
                             "jre/\xe4rger: the name holds a character outside printable ASCII",
                             "jre/con.txt: the name holds a device name",
                             "Setup.INI and setup.ini: names equal but for case",
                             ": 4 names a one-file setup cannot carry; nothing written"})
        EXPECT_NE(std::string::npos, err.find(told)) << told << "\n" << err;
    EXPECT_FALSE(t.Exists("out.exe"));

    // A second medium, since in the first the bad names would be reason enough to refuse.
    TempDir text;
    WriteMedium(text);
    text.Write("medium/setup.exe", "@echo off\r\n");
    EXPECT_EQ(kPackRefused, Pack(text, {}, out, err));
    EXPECT_NE(std::string::npos,
              err.find("setup.exe: not a Windows program (it does not begin with \"MZ\")"))
        << err;
    EXPECT_FALSE(text.Exists("out.exe"));
}

namespace {

// Checks a folder or program by its real path, which goes after the options. Both streams come
// back joined, so the rows need not say on which one a message appears.
int CheckPath(const std::string& path, std::vector<std::string> args, std::string& out)
{
    std::ostringstream o, e;
    args.push_back(path);
    const int code = RunCheckTool(args, o, e, [](const std::string& p) {
        return OpenMediumOrPackage(p);
    });
    out = o.str() + e.str();
    return code;
}

// The archive changed after packing and sealed again: only the CRC-32 can
// tell.
std::string Resealed(std::string program, const std::string& from, const std::string& to)
{
    const size_t at = program.find(from);
    EXPECT_NE(std::string::npos, at);
    program.replace(at, from.size(), to);
    // The first match is the starter's slot, as the starter comes before the archive.
    const size_t slot = program.find("ONE-FILE SEAL v1");
    EXPECT_NE(std::string::npos, slot);
    // Passes over the marker's 16 characters and clears the 32 bytes of the old digest, so that
    // the slot is as empty as in a new starter when SealProgram fills it.
    program.replace(slot + 16, 32, std::string(32, '\0'));
    std::string error;
    EXPECT_TRUE(SealProgram(program, error)) << error;
    return program;
}

}  // namespace

// setup-check refuses what setup-pack or the starter would refuse, of a
// folder as of a packed program.
TEST(PackTool, SetupCheckRefusesWhatThePackerAndTheStarterRefuse)
{
    TempDir t;
    WriteMedium(t);
    std::string out, err;
    ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << err;
    const std::string packed = t.Read("out.exe");

    struct Row {
        const char* what;
        void (*spoil)(const TempDir&);  // the folder
        std::vector<std::string> args;
        int code;
        // Parts of the report, all of which must appear; where the list is empty, just the exit
        // code is compared.
        std::vector<std::string> told;
    };
    const Row folders[] = {
        {"clean", [](const TempDir&) {}, {}, kCheckClean, {}},
        {"names outside ASCII, all of them",
         [](const TempDir& d) {
             d.Write("medium/caf\xc3\xa9.txt", "x");
             d.Write("medium/jre/\xe4rger/a.txt", "x");
         },
         {}, kCheckFailed,
         {"error: caf\xc3\xa9.txt: the name holds a character outside printable ASCII: setup-pack "
          "and the one-file starter refuse it",
          "error: jre/\xe4rger/: the name holds a character outside printable ASCII"}},
        {"no setup.exe", [](const TempDir& d) { remove(d.Path("medium/setup.exe").c_str()); }, {},
         kCheckFailed, {"error: there is no setup.exe at the top of the medium: nothing runs"}},
        {"setup.exe no program", [](const TempDir& d) { d.Write("medium/setup.exe", "PK"); }, {},
         kCheckFailed,
         {"error: setup.exe: not a Windows program (it does not begin with \"MZ\"): Windows "
          "cannot start it"}},
        {"--exe no program",
         [](const TempDir& d) {
             // With --exe the checker looks at install.exe, and at the INI file named after it.
             // The INI is a good one, which leaves the empty program as the fault to be told.
             d.Write("medium/install.exe", "");
             d.Write("medium/install.ini", kIni);
         },
         {"--exe=install.exe"}, kCheckFailed,
         {"error: install.exe: an empty file or unreadable, not a Windows program"}},
        {"names equal but for case", [](const TempDir& d) { d.Write("medium/SETUP.jar", "x"); }, {},
         kCheckFailed, {"error: SETUP.jar and setup.jar: names equal but for case"}},
        {"a device name", [](const TempDir& d) { d.Write("medium/jre/lib/nul", "x"); }, {},
         kCheckFailed, {"error: jre/lib/nul: the name holds a device name"}},
    };
    for (const Row& row : folders) {
        TempDir d;
        WriteMedium(d);
        row.spoil(d);
        EXPECT_EQ(row.code, CheckPath(d.Path("medium"), row.args, out)) << row.what << "\n" << out;
        for (const std::string& told : row.told)
            EXPECT_NE(std::string::npos, out.find(told)) << row.what << "\n" << out;
    }

    // Programs and no folders: variants of one packed program, held as bytes. A damaged program
    // has an exit code of its own, apart from that of a medium with errors.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> args;
        int code;
        const char* told;
    } programs[] = {
        {"as packed", packed, {}, kCheckClean, " (setup.ini): 0 errors, 0 warnings"},
        {"another program named", packed, {"--exe=install.exe"}, kCheckFailed,
         "error: --exe install.exe: a one-file setup runs its setup.exe and no other program"},
        {"cut off at the end", packed.substr(0, packed.size() - 10), {}, kCheckDamaged,
         "error: a damaged one-file setup: it was packed, but no archive ends it"},
        {"cut off in the middle", packed.substr(0, packed.size() / 2), {}, kCheckDamaged,
         "the starter refuses it"},
        {"a changed byte", Resealed(packed, "MZ javaw", "MZ jAvaw"), {}, kCheckDamaged,
         "error: a damaged one-file setup: jre/bin/javaw.exe does not unpack as packed (CRC-32 or "
         "size)"},
    };
    for (const auto& p : programs) {
        // Replaces the program of the row before; t's own medium is not touched.
        t.Write("check.exe", p.bytes);
        EXPECT_EQ(p.code, CheckPath(t.Path("check.exe"), p.args, out)) << p.what << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(p.told)) << p.what << "\n" << out;
    }
    // Damaged, in JSON too.
    t.Write("check.exe", packed.substr(0, packed.size() - 10));
    // The exit code does not depend on the report's format.
    EXPECT_EQ(kCheckDamaged, CheckPath(t.Path("check.exe"), {"--format=json"}, out));
    EXPECT_NE(std::string::npos, out.find("\"rule\": \"damaged\"")) << out;
}

// The product's face: the medium's [Pack] section, the options over it, the
// name from [Setup] Name and, without an icon of the product's, setup.exe's
// own. What the checker refuses in [Pack] refuses the pack.
TEST(PackTool, WritesTheProductsNameVersionAndIcon)
{
    using namespace testimages;
    // An image with real resource structures is needed here, because name, version and icon are
    // written into them; FakeStarter has none. The seal slot is passed in to make it a starter.
    const std::string starter = StarterImage(false, std::string("ONE-FILE") + " SEAL v1" + std::string(32, '\0'));
    // Reads a program's icon, as the bytes of an icon file, and fills in its version details. It
    // expects a version resource even where the medium names no product; a missing icon comes back
    // as an empty string.
    auto face = [](const std::string& program, VersionInfo& version) {
        std::vector<PeResource> resources;
        std::string error;
        EXPECT_TRUE(ReadPeResources(program, resources, error)) << error;
        const PeResource* data = FindPeResource(resources, kResourceVersion);
        EXPECT_TRUE(data && ReadVersionResource(data->data, version));
        return IconFileOfProgram(resources);
    };
    {
        TempDir t;
        // Cuts the eight characters of the "[Setup]" line off kIni and puts them back with a Name
        // line after them, so the file keeps a single [Setup] section.
        WriteMedium(t, "[Setup]\nName=Sample Product\n" + kIni.substr(8) +
                           "[Pack]\nCompany=Example Ltd\nProductVersion=2.5.1\nIcon=art/product.ico\n");
        t.Write("medium/art/product.ico", IconFile({16, 32}));
        t.Write("starter.exe", starter);
        std::string out, err;
        // The option 3.0 stands against the 2.5.1 of [Pack]; the result below has to be 3.0.
        ASSERT_EQ(kPackWritten, Pack(t, {"--product-version", "3.0", "--starter", t.Path("starter.exe"),
                                         "-o", t.Path("out.exe"), t.Path("medium")}, out, err))
            << out << err;
        VersionInfo version;
        EXPECT_EQ(IconFile({16, 32}), face(t.Read("out.exe"), version));
        // [Pack] gives no ProductName, so the name comes from [Setup].
        EXPECT_EQ("Sample Product", *version.Find("ProductName"));
        EXPECT_EQ("Example Ltd", *version.Find("CompanyName"));
        EXPECT_EQ("3.0", *version.Find("ProductVersion"));
        EXPECT_EQ("out.exe", *version.Find("OriginalFilename"));
        const std::string program = t.Read("out.exe");
        CMemoryBytes file(reinterpret_cast<const unsigned char*>(program.data()), program.size());
        // The check is made on the finished program, with the new resources in it: a step that
        // moved the archive or touched the slot after sealing would show here.
        EXPECT_EQ(SealCheck::Matches, CheckSeal(file, ReadZipIndex(file)));
    }
    {
        // setup.exe's icon where the product gives none.
        TempDir t;
        WriteMedium(t);
        std::string setup = StarterImage(false), error;
        ProgramIdentity withIcon;
        withIcon.icon = IconFile({48});
        // The packer's own function puts the icon into setup.exe, so that there is one to borrow.
        ASSERT_TRUE(ApplyIdentity(setup, withIcon, error)) << error;
        t.Write("medium/setup.exe", setup);
        t.Write("starter.exe", starter);
        std::string out, err;
        ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << out << err;
        VersionInfo version;
        EXPECT_EQ(IconFile({48}), face(t.Read("out.exe"), version));
        // kIni has no Name and no [Pack], and an absent name must not become an empty entry.
        EXPECT_EQ(nullptr, version.Find("ProductName"));
    }
    {
        // A setup.exe whose resource tree the reader refuses (8 KB that a
        // whole walk reads as 27 million resources) lends no icon, and
        // setup-pack says why.
        TempDir t;
        WriteMedium(t);
        // 300 entries on each of the three levels, sharing their directories: 300 x 300 x 300 are
        // the 27 million of a whole walk. The reader stops at the first directory it meets twice.
        t.Write("medium/setup.exe", SharedTreeImage(300));
        t.Write("starter.exe", starter);
        std::string out, err;
        ASSERT_EQ(kPackWritten, Pack(t, {}, out, err)) << out << err;
        EXPECT_NE(std::string::npos,
                  out.find("setup-pack: setup.exe: its resources cannot be read: a resource directory is "
                           "reached twice (shared, or in a loop); the one-file program gets no icon from "
                           "it\n"))
            << out;
        VersionInfo version;
        EXPECT_EQ("", face(t.Read("out.exe"), version));
    }

    const struct {
        const char* what;
        std::string pack;                // the [Pack] section's lines
        std::vector<std::string> options;
        // A fault in the medium's [Pack] section gives the refused code, the same kind of fault in
        // an option the usage code.
        int code;
        const char* message;             // in the output or the errors
    } cases[] = {
        {"a version of five numbers", "ProductVersion=1.2.3.4.5\n", {}, kPackRefused,
         "setup.ini:15: error: \"ProductVersion\": a version has at most four numbers"},
        {"no icon there", "Icon=art\\missing.ico\n", {}, kPackRefused,
         "error: the icon \"art\\missing.ico\" is not a file of the medium"},
        {"no icon", "Icon=setup.jar\n", {}, kPackRefused, "error: setup.jar: not an icon file"},
        {"an icon without the small sizes", "Icon=art/big.ico\n", {}, kPackWritten,
         "note: art\\big.ico: the icon has no 16x16 image"},
        {"an unknown key", "Colour=red\n", {}, kPackWritten,
         "warning: key \"Colour\" is not recognised in [Pack]; setup-pack reads Icon, ProductName"},
        {"a version option", "", {"--product-version", "3.x"}, kPackUsage,
         "--product-version 3.x: a version is one to four numbers"},
        {"a text option", "", {"--company", "a\tb"}, kPackUsage, "control character"},
        {"an icon option", "", {"--icon", "ICON"}, kPackUsage, "setup.jar: not an icon file"},
    };
    for (const auto& c : cases) {
        TempDir t;
        WriteMedium(t, kIni + "[Pack]\n" + c.pack);
        t.Write("medium/art/big.ico", IconFile({48}));
        t.Write("starter.exe", starter);
        std::vector<std::string> args = c.options;
        // The table is filled before the folder exists and cannot hold its path, so the word ICON
        // is exchanged here. setup.jar exists but is no icon, which makes the content the reason
        // for the refusal.
        if (!args.empty() && args[1] == "ICON")
            args[1] = t.Path("medium/setup.jar");
        for (const std::string& word : {std::string("--starter"), t.Path("starter.exe"),
                                        std::string("-o"), t.Path("out.exe"), t.Path("medium")})
            args.push_back(word);
        std::string out, err;
        EXPECT_EQ(c.code, Pack(t, args, out, err)) << c.what << ": " << out << err;
        // Notes and warnings are on one stream and refusals on the other, so both are searched.
        EXPECT_NE(std::string::npos, (out + err).find(c.message)) << c.what << ": " << out << err;
        EXPECT_EQ(std::string::npos, out.find("unknown-section")) << c.what;
        // Holds in both directions: a written code needs the program there, any other code needs
        // it absent.
        EXPECT_EQ(c.code == kPackWritten, t.Exists("out.exe")) << c.what;
    }
}

// A medium whose setup program is renamed packs: the starter learns the name
// from its seal's room, and setup-check of the program reads the INI file
// named after it. A starter without that room, and names it cannot hold,
// are refused.
TEST(PackTool, PacksAMediumWhoseSetupIsRenamed)
{
    TempDir t;
    WriteMedium(t);
    // The INI file is looked for under the program's name, so the two are renamed together. The
    // capital letter matters: the options below say install.exe.
    rename(t.Path("medium/setup.exe").c_str(), t.Path("medium/Install.exe").c_str());
    rename(t.Path("medium/setup.ini").c_str(), t.Path("medium/Install.ini").c_str());
    std::string out, err;
    auto args = [&t](const std::string& exe) {
        return std::vector<std::string>{exe, "--starter", t.Path("starter.exe"), "-o", t.Path("out.exe"),
                                        t.Path("medium")};
    };
    // An older starter has no room for the name.
    EXPECT_EQ(kPackRefused, Pack(t, args("--exe=install.exe"), out, err));
    EXPECT_NE(std::string::npos, err.find("no room for the setup program's name")) << err;
    EXPECT_FALSE(t.Exists("out.exe"));

    std::string starter = FakeStarter();
    // A replacement of length zero inserts. The room for the name follows the digest directly,
    // which makes the slot 16 + 32 + 32 = 80 bytes.
    starter.replace(starter.find("the rest"), 0, std::string(32, '\0'));
    // The eighth character of " SEAL v1" is the digit; version 2 of the marker announces the room
    // for a name.
    starter[starter.find(" SEAL v1") + 7] = '2';
    t.Write("starter.exe", starter);
    // Among these are a name without .exe, a program in a subfolder, and setup.exe, which was
    // renamed away above.
    for (const char* bad : {"--exe=install", "--exe=jre/bin/java.exe", "--exe=a-name-of-thirty-two-chars.exe",
                            "--exe=setup.exe"}) {
        EXPECT_EQ(kPackRefused, Pack(t, args(bad), out, err)) << bad;
        EXPECT_FALSE(t.Exists("out.exe")) << bad;
    }
    ASSERT_EQ(kPackWritten, Pack(t, args("--exe=install.exe"), out, err)) << err;
    const std::string program = t.Read("out.exe");
    // The search hits behind "ONE-FILE", whose eight characters are taken off to get the start of
    // the slot.
    const size_t slot = program.find(" SEAL v2") - 8;
    // The name starts after marker and digest, 16 + 32 = 48 bytes in, and is filled up with zeros:
    // 11 characters and 21 zeros make 32. It is spelled as in the medium, not as in the option.
    EXPECT_EQ(std::string("Install.exe") + std::string(21, '\0'), program.substr(slot + 48, 32));

    std::string checked;
    EXPECT_EQ(kCheckClean, CheckPath(t.Path("out.exe"), {}, checked)) << checked;
    EXPECT_NE(std::string::npos, checked.find("(Install.ini)")) << checked;
    // The name in the seal decides what runs, so asking for another program is an error even when
    // it is the usual setup.exe.
    EXPECT_EQ(kCheckFailed, CheckPath(t.Path("out.exe"), {"--exe=setup.exe"}, checked));
    EXPECT_NE(std::string::npos, checked.find("a one-file setup runs its Install.exe")) << checked;
}

}  // namespace
