// The application manifests, read back from the built executables the way
// the loader reads them: resource type RT_MANIFEST (24), id 1.
#include "framework/Handles.h"
#include "tests/harness/Harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The manifest text of an executable; empty when it has none.
std::string ReadManifest(const std::string& exe)
{
    CModule module(LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.IsValid())
        return std::string();
    HRSRC info = FindResourceA(module.Get(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL data = info ? LoadResource(module.Get(), info) : nullptr;
    const char* text = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    return text ? std::string(text, SizeofResource(module.Get(), info)) : std::string();
}

// The value of an attribute of the first element of that name; "(none)"
// when the element or the attribute is missing.
std::string Attribute(const std::string& xml, const std::string& element, const std::string& name)
{
    const size_t start = xml.find("<" + element);
    if (start == std::string::npos)
        return "(none)";
    const size_t end = xml.find('>', start);
    const std::string tag = xml.substr(start, end - start);
    const size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "(none)";
    const size_t value = at + name.size() + 3;
    return tag.substr(value, tag.find('"', value) - value);
}

// The text between <element ...> and </element>; "(none)" without one.
std::string Content(const std::string& xml, const std::string& element)
{
    const size_t start = xml.find("<" + element);
    if (start == std::string::npos)
        return "(none)";
    const size_t open = xml.find('>', start) + 1;
    return xml.substr(open, xml.find("</" + element, open) - open);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Declared by hand: the headers offer activation contexts only from XP on.
struct ActCtxA {
    ULONG cbSize;
    DWORD dwFlags;
    LPCSTR lpSource;
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCSTR lpAssemblyDirectory;
    LPCSTR lpResourceName;
    LPCSTR lpApplicationName;
    HMODULE hModule;
};
constexpr DWORD kResourceNameValid = 0x008;

// Whether the system's own parser takes the manifest: a manifest it rejects
// keeps the program from starting at all ("side-by-side configuration is
// incorrect").
bool SystemAcceptsManifest(const std::string& exe, DWORD& error)
{
    using Create = HANDLE(WINAPI*)(const ActCtxA*);
    using Release = void(WINAPI*)(HANDLE);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto create = reinterpret_cast<Create>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "CreateActCtxA")));
    auto release = reinterpret_cast<Release>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "ReleaseActCtx")));
    if (!create || !release) {
        error = ERROR_PROC_NOT_FOUND;
        return false;
    }
    ActCtxA context = {};
    context.cbSize = sizeof context;
    context.dwFlags = kResourceNameValid;
    context.lpSource = exe.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    SetLastError(0xDEADBEEF);
    HANDLE handle = create(&context);
    error = GetLastError();
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    release(handle);
    return true;
}

}  // namespace

TEST(Manifest, EachExecutableDeclaresTheLevelAndScaleThatFitIt)
{
    struct Case {
        const char* exe;
        const char* level;
        const char* dpiAware;  // "(none)": not declared
    };
    const Case cases[] = {
        // Installs prerequisites and writes machine-wide settings.
        {"setup.exe", "requireAdministrator", "true"},
        // Reads a medium with the rights of whoever checks it.
        {"setup-check.exe", "asInvoker", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        const std::string exe = harness::BinDir() + c.exe;
        const std::string xml = ReadManifest(exe);
        ASSERT_FALSE(xml.empty()) << "no RT_MANIFEST resource 1";

        EXPECT_EQ(1u, Count(xml, "<requestedExecutionLevel")) << xml;
        EXPECT_EQ(c.level, Attribute(xml, "requestedExecutionLevel", "level"));
        EXPECT_EQ("false", Attribute(xml, "requestedExecutionLevel", "uiAccess"));
        // The form Windows 95 to XP accept or ignore.
        EXPECT_EQ("urn:schemas-microsoft-com:asm.v3", Attribute(xml, "trustInfo", "xmlns"));
        EXPECT_EQ(c.dpiAware, Content(xml, "dpiAware"));
        if (std::string(c.dpiAware) != "(none)") {
            EXPECT_EQ("http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                      Attribute(xml, "dpiAware", "xmlns"));
        }
        // No per-monitor awareness, no OS list (it changes what GetVersionEx
        // reports), no side-by-side dependency (Common Controls 6 would make
        // the loader honour a planted "<exe>.local" folder).
        EXPECT_EQ(std::string::npos, xml.find("dpiAwareness")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("supportedOS")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("<dependency")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("Common-Controls")) << xml;

        DWORD error = 0;
        EXPECT_TRUE(SystemAcceptsManifest(exe, error)) << "error " << error;
    }
}

TEST(Manifest, TheTestProgramsCarryNone)
{
    // Tests link the program's resources; the manifest must stay out of them
    // or each would ask for elevation.
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    EXPECT_EQ("", ReadManifest(self));
}
