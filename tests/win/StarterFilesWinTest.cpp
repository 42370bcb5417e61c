// The one-file starter's work on files, on the system: the clean-up never
// leaves its folder (a link is removed, never followed, now or at the next
// restart), -extract leaves nothing half written, the log is never written
// through a link, the program's own file is read through a moving window
// and locked while it is, the libraries system libraries load by name come
// from the system directory, and a run that cannot go on ends with 1603.
#include "pack/StarterFiles.h"

#include "framework/HeldPath.h"
#include "framework/SystemLibrary.h"
#include "pack/ZipWriter.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harness;

namespace {

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

const char kPending[] = "System\\CurrentControlSet\\Control\\Session Manager";

TEST(StarterFiles, ClearUpRemovesLinksAndNeverWhatTheyPointTo)
{
    Medium place;
    // Outside the folder: what a link planted during the run points to.
    place.WriteFile("elsewhere\\keep.txt", "mine");
    place.WriteFile("private\\jre\\bin\\java.exe", "x");
    place.WriteFile("private\\setup.ini", "y");
    ASSERT_TRUE(MakeFolderLink(place.Path("private\\jre\\planted"), place.Path("elsewhere")));
    ASSERT_TRUE(MakeFolderLink(place.Path("private\\top"), place.Path("elsewhere")));

    // At the next restart: the links and the folder's own entries are
    // scheduled, nothing inside what they point to.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPending, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegDeleteValueA(key, "PendingFileRenameOperations");
    RemovalCount later;
    EXPECT_TRUE(RemoveTree(harness::Widen(place.Path("private")), Removal::AtRestart, later));
    const std::string pending = PendingRestartOperations();
    RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
    EXPECT_NE(std::string::npos, pending.find("private\\jre\\bin\\java.exe")) << pending;
    EXPECT_NE(std::string::npos, pending.find("private\\top")) << pending;
    EXPECT_EQ(std::string::npos, pending.find("keep.txt")) << pending;
    EXPECT_TRUE(Exists(place.Path("private\\setup.ini")));  // nothing went now

    // Now.
    RemovalCount now;
    RemoveTree(harness::Widen(place.Path("private")), Removal::Now, now);
    EXPECT_EQ("mine", ReadWholeFile(place.Path("elsewhere\\keep.txt")));
    EXPECT_FALSE(Exists(place.Path("private\\setup.ini")));
    EXPECT_FALSE(Exists(place.Path("private\\jre\\bin\\java.exe")));
    // Wine removes a link to a folder only as the Linux tools do.
    RemoveLink(place.Path("private\\jre\\planted"));
    RemoveLink(place.Path("private\\top"));
}

std::string Archive(const std::vector<PackItem>& items)
{
    std::string file = "MZ", error;
    EXPECT_TRUE(AppendZipArchive(file, items, error)) << error;
    return file;
}

TEST(StarterFiles, StagedUnpackingLeavesNothingHalfWritten)
{
    const std::vector<PackItem> items = {{"a.txt", std::string(5000, 'a')},
                                         {"sub/", ""},
                                         {"sub/b.txt", std::string(7000, 'b')},
                                         {"sub/deeper/c.txt", std::string(9000, 'c')}};
    std::string file = Archive(items);
    CMemoryBytes good(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    const ZipIndex index = ReadZipIndex(good);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;

    Medium place;
    place.WriteFile("out\\mine.txt", "mine");
    const std::wstring out = harness::Widen(place.Path("out\\"));
    std::wstring failed;
    DWORD error = 0;
    ASSERT_EQ(Unpacked::Ok, Unpack(good, index, out, true, nullptr, failed, error));
    EXPECT_EQ(items[3].bytes, ReadWholeFile(place.Path("out\\sub\\deeper\\c.txt")));
    EXPECT_FALSE(Exists(place.Path("out\\sub\\deeper\\c.txt.setup-partial")));

    // The third file's data damaged (its CRC no longer matches): the two
    // before it, the folders made and the partial file all go again.
    std::string damaged = file;
    damaged[index.entries[3].dataOffset + 3] ^= 0x55;
    CMemoryBytes bad(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size());
    place.WriteFile("again\\mine.txt", "mine");
    const std::wstring again = harness::Widen(place.Path("again\\"));
    EXPECT_EQ(Unpacked::Damaged, Unpack(bad, index, again, true, nullptr, failed, error));
    EXPECT_EQ(harness::Widen(place.Path("again\\sub\\deeper\\c.txt")), failed);
    for (const char* left : {"a.txt", "sub\\b.txt", "sub\\deeper\\c.txt",
                             "sub\\deeper\\c.txt.setup-partial", "sub\\deeper", "sub"})
        EXPECT_FALSE(Exists(place.Path(std::string("again\\") + left))) << left;
    EXPECT_EQ("mine", ReadWholeFile(place.Path("again\\mine.txt")));
}

// The archive's bytes, and a step taken when the unpacking first reads
// those at a place: what another program does meanwhile.
class CBytesWithAStep : public CZipBytes {
public:
    CBytesWithAStep(const std::string& bytes, uint64_t at, std::function<void()> step)
        : CZipBytes(bytes.size()), m_bytes(bytes), m_at(at), m_step(std::move(step))
    {
    }
    const unsigned char* View(uint64_t offset, size_t count) override
    {
        if (m_step && offset <= m_at && m_at < offset + count) {
            auto step = std::move(m_step);
            m_step = nullptr;
            step();
        }
        return offset <= m_size && count <= m_size - offset
                   ? reinterpret_cast<const unsigned char*>(m_bytes.data()) + offset
                   : nullptr;
    }

private:
    std::string m_bytes;
    uint64_t m_at;
    std::function<void()> m_step;
};

// -extract into a folder that is, or holds, a link: nothing goes through
// it, and what the run made before it met the link goes again. A folder
// swapped for a link half-way changes nothing either: the rest goes where
// the folder went, and the undo takes only what the run made.
TEST(StarterFiles, StagedUnpackingFollowsNoLink)
{
    const std::vector<PackItem> items = {{"a.txt", std::string(5000, 'a')},
                                         {"sub/", ""},
                                         {"sub/b.txt", std::string(7000, 'b')},
                                         {"sub/deeper/c.txt", std::string(9000, 'c')}};
    const std::string file = Archive(items);
    CMemoryBytes good(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    const ZipIndex index = ReadZipIndex(good);
    ASSERT_EQ(ZipError::None, index.error) << index.detail;
    Medium place;
    place.WriteFile("elsewhere\\b.txt", "precious");
    std::wstring failed;
    DWORD error = 0;

    // A link where a folder of the archive goes, and the folder itself a link.
    place.WriteFile("out\\mine.txt", "mine");
    ASSERT_TRUE(MakeFolderLink(place.Path("out\\sub"), UnixPath(place.Path("elsewhere"))));
    EXPECT_EQ(Unpacked::Link, Unpack(good, index, harness::Widen(place.Path("out\\")), true, nullptr, failed, error));
    EXPECT_EQ(harness::Widen(place.Path("out\\sub")), failed);
    EXPECT_FALSE(Exists(place.Path("out\\a.txt")));
    EXPECT_FALSE(Exists(place.Path("elsewhere\\deeper")));
    EXPECT_EQ("precious", ReadWholeFile(place.Path("elsewhere\\b.txt")));
    RemoveLink(place.Path("out\\sub"));
    ASSERT_TRUE(MakeFolderLink(place.Path("linked"), UnixPath(place.Path("elsewhere"))));
    EXPECT_EQ(Unpacked::Link, Unpack(good, index, harness::Widen(place.Path("linked\\")), true, nullptr, failed, error));
    EXPECT_FALSE(Exists(place.Path("elsewhere\\a.txt")));
    RemoveLink(place.Path("linked"));

    // sub swapped for a link to elsewhere once b.txt is written, then the
    // last file damaged: the undo removes b.txt from the folder it was
    // written in, never elsewhere's.
    std::string damaged = file;
    damaged[index.entries[3].dataOffset + 3] ^= 0x55;
    const std::string moved = place.Path("moved");
    CBytesWithAStep swapping(damaged, index.entries[3].dataOffset, [&] {
        EXPECT_TRUE(MoveFileA(place.Path("again\\sub").c_str(), moved.c_str()));
        EXPECT_TRUE(MakeFolderLink(place.Path("again\\sub"), UnixPath(place.Path("elsewhere"))));
    });
    place.WriteFile("again\\mine.txt", "mine");
    EXPECT_EQ(Unpacked::Damaged,
              Unpack(swapping, index, harness::Widen(place.Path("again\\")), true, nullptr, failed, error));
    EXPECT_EQ("precious", ReadWholeFile(place.Path("elsewhere\\b.txt")));
    EXPECT_FALSE(Exists(place.Path("elsewhere\\deeper")));
    // Windows removes what the run made in the moved folder through the
    // handles; Wine removes a file by the name it had when it was opened,
    // and only while that name still leads to it, so there the moved
    // folder's files stay: nothing else goes either way.
    EXPECT_FALSE(Exists(place.Path("again\\a.txt")));
    EXPECT_EQ("mine", ReadWholeFile(place.Path("again\\mine.txt")));
    RemoveLink(place.Path("again\\sub"));
}

// The log's folders are walked on handles: a link anywhere in its path
// (not only as its own name) is refused, and so is the same log for setup.exe.
TEST(StarterFiles, LogInALinkedFolderIsNotWritten)
{
    Medium place;
    place.WriteFile("elsewhere\\run.log", "precious");
    ASSERT_TRUE(MakeFolderLink(place.Path("logs"), UnixPath(place.Path("elsewhere"))));
    CStarterLog log;
    log.SetPath(harness::Widen(place.Path("logs\\run.log")));
    log.Note("started");
    EXPECT_EQ("precious", ReadWholeFile(place.Path("elsewhere\\run.log")));
    EXPECT_NE(std::string::npos, log.Refusal().find("lies in " + place.Path("logs") + ", a link")) << log.Refusal();

    LogRefusal why = LogRefusal::None;
    size_t reached = 0;
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              OpenLogForAppend(harness::Widen(place.Path("logs\\deeper\\run.log")).c_str(), why, reached));
    EXPECT_EQ(LogRefusal::LinkFolder, why);
    EXPECT_EQ(place.Path("logs").size(), reached);
    // A folder that is missing is no refusal: the log is not opened.
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              OpenLogForAppend(harness::Widen(place.Path("missing\\run.log")).c_str(), why, reached));
    EXPECT_EQ(LogRefusal::None, why);
    RemoveLink(place.Path("logs"));

    // Made where it is missing, appended to where it is there.
    for (int i = 0; i < 2; ++i) {
        CHandle file(OpenLogForAppend(harness::Widen(place.Path("plain.log")).c_str(), why, reached));
        ASSERT_TRUE(file.IsValid());
        EXPECT_EQ(LogRefusal::None, why);
        SetFilePointer(file.Get(), 0, nullptr, FILE_END);
        DWORD wrote = 0;
        WriteFile(file.Get(), "x", 1, &wrote, nullptr);
    }
    EXPECT_EQ("xx", ReadWholeFile(place.Path("plain.log")));
}

// The download read once into a copy that goes when the starter ends,
// unless it is kept for a restart.
TEST(StarterFiles, PrivateCopyGoesUnlessKept)
{
    Medium place;
    const std::string bytes = std::string(3 << 20, 'p') + "end";
    place.WriteFile("product.exe", bytes);
    for (bool keep : {false, true}) {
        CHandle source(CreateFileA(place.Path("product.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        const std::string copy = place.Path(keep ? "kept.exe" : "copy.exe");
        {
            CFileWindow window;
            ASSERT_TRUE(window.OpenCopy(source.Get(), harness::Widen(copy), nullptr));
            ASSERT_EQ(bytes.size(), window.Size());
            const unsigned char* end = window.View(bytes.size() - 3, 3);
            ASSERT_NE(nullptr, end);
            EXPECT_EQ("end", std::string(reinterpret_cast<const char*>(end), 3));
            // Nobody else opens it meanwhile.
            EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                        nullptr, OPEN_EXISTING, 0, nullptr));
            if (keep)
                EXPECT_TRUE(window.Keep());
        }
        EXPECT_EQ(keep, Exists(copy)) << copy;
        // A copy is always new.
        CFileWindow again;
        EXPECT_EQ(keep, !again.OpenCopy(source.Get(), harness::Widen(copy), nullptr));
    }
    EXPECT_EQ(bytes, ReadWholeFile(place.Path("kept.exe")));
}

TEST(StarterFiles, LogIsNeverWrittenThroughALink)
{
    Medium place;
    place.WriteFile("victim.txt", "precious");
    ASSERT_TRUE(CreateHardLinkA(place.Path("run.log").c_str(), place.Path("victim.txt").c_str(),
                                nullptr));
    CStarterLog log;
    log.SetPath(harness::Widen(place.Path("run.log")));
    log.Note("started");
    EXPECT_EQ("precious", ReadWholeFile(place.Path("victim.txt")));
    EXPECT_NE(std::string::npos, log.Refusal().find("more than one name")) << log.Refusal();
    EXPECT_TRUE(log.Path().empty());

    // A file of its own: one byte-order mark, then the lines.
    CStarterLog plain;
    plain.SetPath(harness::Widen(place.Path("plain.log")));
    plain.Note("started");
    plain.Note("ended");
    const std::string text = ReadWholeFile(place.Path("plain.log"));
    EXPECT_EQ(0u, text.find("\xEF\xBB\xBF")) << text;
    EXPECT_EQ(std::string::npos, text.find("\xEF\xBB\xBF", 1)) << text;
    EXPECT_NE(std::string::npos, text.find("  one-file setup: ended\r\n")) << text;
    EXPECT_TRUE(plain.Refusal().empty());
}

TEST(StarterFiles, OwnFileIsReadThroughAMovingWindowAndLocked)
{
    Medium place;
    // Larger than one window, with every offset telling its place.
    std::string bytes(40u << 20, '\0');
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const uint32_t v = static_cast<uint32_t>(i);
        memcpy(&bytes[i], &v, 4);
    }
    place.WriteFile("big.exe", bytes);
    CFileWindow file;
    ASSERT_TRUE(file.Open(harness::Widen(place.Path("big.exe"))));
    EXPECT_EQ(bytes.size(), file.Size());
    for (uint64_t at : {0ull, 4096ull, (16ull << 20) - 8, 16ull << 20, (39ull << 20) + 12,
                        static_cast<unsigned long long>(bytes.size()) - 8, 4ull})
        for (size_t count : {size_t(8), size_t(1) << 20}) {
            if (at + count > bytes.size())
                continue;
            const unsigned char* p = file.View(at, count);
            ASSERT_NE(nullptr, p) << at;
            EXPECT_EQ(0, memcmp(p, bytes.data() + at, count)) << at;
        }
    EXPECT_EQ(nullptr, file.View(bytes.size() - 4, 8));

    // Nobody writes, renames or deletes it meanwhile.
    SetLastError(0);
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileA(place.Path("big.exe").c_str(), GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(MoveFileA(place.Path("big.exe").c_str(), place.Path("other.exe").c_str()));
    EXPECT_FALSE(DeleteFileA(place.Path("big.exe").c_str()));
}

TEST(StarterFiles, LibrariesLoadedByNameComeFromTheSystemDirectory)
{
    LoadSystemLibrariesAhead();
    const std::string system = SystemDir();
    int found = 0;
    for (const char* name = kLoadedByName; *name; name += strlen(name) + 1) {
        HMODULE module = GetModuleHandleA(name);
        if (!module)
            continue;  // a library this system lacks
        ++found;
        char path[MAX_PATH];
        const DWORD n = GetModuleFileNameA(module, path, sizeof path);
        EXPECT_EQ(0, CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path,
                                    static_cast<int>(system.size()), system.c_str(),
                                    static_cast<int>(system.size())) -
                         CSTR_EQUAL)
            << std::string(path, n);
    }
    EXPECT_GE(found, 3);
}

// The end of a run that cannot go on, in a child process of this program:
// its last line in the log and 1603, with no box.
TEST(StarterFiles, AbnormalEndLogsAndEndsWith1603)
{
    char log[MAX_PATH];
    if (GetEnvironmentVariableA("STARTER_ABNORMAL_END_LOG", log, sizeof log)) {
        EndAbnormally(harness::Widen(log), "out of memory");
        return;
    }
    Medium place;
    const std::string path = place.Path("abend.log");
    SetEnvironmentVariableA("STARTER_ABNORMAL_END_LOG", path.c_str());
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self +
                          "\" --gtest_filter=StarterFiles.AbnormalEndLogsAndEndsWith1603";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    SetEnvironmentVariableA("STARTER_ABNORMAL_END_LOG", nullptr);
    ASSERT_TRUE(started);
    CloseHandle(process.hThread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(1603u, code);
    EXPECT_NE(std::string::npos,
              ReadWholeFile(path).find("  one-file setup: abnormal end: out of memory; exit code 1603\r\n"))
        << ReadWholeFile(path);
}

}  // namespace
