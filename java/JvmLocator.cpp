/*
 * Finds Java launchers through the registry and keeps what it found for the rest of the run.
 * AddCandidate turns a registry key into a home, looks for launchers on disk and fills a set of
 * parallel lists; FindExecutable later picks one index from them, so candidates and the preferred
 * identifier must be set before launchers are asked for. FindHighestVersion is a separate path
 * that walks a vendor's key tree and stores nothing in the object. ModernRuntimes keeps the list
 * that DiscoverRuntimes returns. The static readers share QueryText, which copes with long and
 * unterminated values.
 */
#include "java/JvmLocator.h"

#include "app/Effects.h"

#include "config/RegistryKey.h"
#include "framework/ErrorMode.h"
#include "framework/Handles.h"
#include "java/JavaRules.h"
#include "java/RuntimeDiscovery.h"

namespace {

// A directory search finds the entry.
bool EntryFound(const std::string& path)
{
    // A home registered on a removable drive may have no disk in it now.
    CQuietErrorMode quiet;
    WIN32_FIND_DATAA data;
    CFindHandle search(FindFirstFileA(path.c_str(), &data));
    return search.IsValid();
}

std::string IfFound(const std::string& path)
{
    // An empty text means "not there"; AddCandidate stores it in that form.
    return EntryFound(path) ? path : std::string();
}

bool KeyDown(int key)
{
    // GetKeyState sets the top bit of its 16-bit result while the key is down. The lowest bit, the
    // toggle state, is outside the mask, so a key that was merely pressed before does not count.
    return (static_cast<unsigned short>(GetKeyState(key)) & 0xC000u) != 0;
}

// Reads a value of any type as text. A value longer than the usual 260
// bytes is read whole rather than cut.
bool QueryText(CRegistryKey& key, const std::string& valueName, std::string& text)
{
    std::vector<char> buf(260);
    for (;;) {
        DWORD size = static_cast<DWORD>(buf.size());
        LONG rc = key.QueryValue(buf.data(), valueName.c_str(), &size);
        // The size reported back sets the next buffer: a value of 300 bytes leads to one of 301
        // and another try. It loops because the value may have grown in between. A reported size
        // that is no larger than the buffer falls through to the failure below, so the loop cannot
        // spin without progress.
        if (rc == ERROR_MORE_DATA && size > buf.size()) {
            buf.resize(size + 1);
            continue;
        }
        if (rc != ERROR_SUCCESS)
            return false;
        // The stored data need not end in a zero.
        std::string value(buf.data(), size < buf.size() ? size : buf.size());
        // Cut at the first zero, so a value made of several strings gives just the first one.
        std::string::size_type zero = value.find('\0');
        if (zero != std::string::npos)
            value.resize(zero);
        // The caller's text changes only on success; the readers below rely on that when they try
        // a second key.
        text.swap(value);
        return true;
    }
}

}  // namespace

bool CJvmLocator::IsDebugKeyDown() const
{
    return KeyDown('D') && KeyDown(VK_SHIFT) && KeyDown(VK_CONTROL);
}

void CJvmLocator::AddCandidate(const std::string& identifier, const std::string& registryKey)
{
    if (identifier.empty() || registryKey.empty())
        return;
    std::string home;
    if (!ReadRegistryPath(registryKey, "JavaHome", home))
        return;  // a home this program cannot name holds no launcher it can start
    // Without a home there is no launcher (not one at the drive root).
    if (home.empty())
        return;
    // Each launcher is looked up by itself. One is enough to keep the candidate, and the others
    // stay empty.
    std::string java = IfFound(home + "\\bin\\java.exe");
    std::string javaw = IfFound(home + "\\bin\\javaw.exe");
    std::string jview = IfFound(home + "\\bin\\jview.exe");
    const bool usable = !java.empty() || !javaw.empty() || !jview.empty();
    Effects().Note({"JVM candidate ", identifier.c_str(), " (registry key ", registryKey.c_str(),
                    "): home \"", home.c_str(),
                    usable ? "\", kept" : "\", left: no launcher in its bin folder"});
    if (!usable)
        return;
    // The five lists are filled together, after the last early return, so one index means the same
    // candidate in all of them. An empty launcher path is stored too, to keep them in step.
    m_arrIDs.push_back(identifier);
    m_arrRegistryKeys.push_back(registryKey);
    m_arrJavaExe.push_back(java);
    m_arrJavawExe.push_back(javaw);
    m_arrJviewExe.push_back(jview);
}

void CJvmLocator::SetPreferredID(const std::string& identifier)
{
    if (!identifier.empty())
        m_strPreferredID = identifier;
}

std::string CJvmLocator::GetJavaExecutable(const std::string& name) const
{
    return FindExecutable(name, "java.exe");
}

std::string CJvmLocator::GetJavawExecutable(const std::string& name) const
{
    return FindExecutable(name, "javaw.exe");
}

std::string CJvmLocator::FindExecutable(const std::string& name, const std::string& kind) const
{
    const std::vector<std::string>* paths = nullptr;
    if (kind == "java.exe")
        paths = &m_arrJavaExe;
    else if (kind == "javaw.exe")
        paths = &m_arrJavawExe;
    else if (kind == "jview.exe")
        paths = &m_arrJviewExe;
    // A kind other than the three names above, which are compared with case, has no list.
    if (!paths)
        return std::string();
    // The choice rests on the identifiers and the preference alone, not on which launchers exist,
    // so the path at that index can be empty.
    const int index = MatchCandidate(m_arrIDs, name, m_strPreferredID);
    return index < 0 ? std::string() : (*paths)[static_cast<size_t>(index)];
}

int CJvmLocator::VersionFromText(const std::string& text)
{
    // The leading "::" selects the free function; without it this method would call itself without
    // end.
    return ::VersionFromText(text);
}

int CJvmLocator::FindHighestVersion(const std::string& vendor, const std::string& type,
                                    std::string& bestKey) const
{
    // Starting at -1 lets a version of 0 count as found, and it is also the answer when nothing
    // is.
    int highest = -1;
    const std::string key = VendorKeyFor(vendor, type);
    if (!key.empty())
        ScanVendorKey(key, highest, bestKey);
    return highest;
}

void CJvmLocator::ScanVendorKey(const std::string& key, int& highest, std::string& bestKey) const
{
    HKEY root = HKEY_LOCAL_MACHINE;
    {
        CRegistryKey test;
        // This key is opened only to settle the root. The user's tree is walked just when the
        // machine's key cannot be opened; the two are never merged.
        if (test.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) != ERROR_SUCCESS) {
            if (test.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS)
                return;
            root = HKEY_CURRENT_USER;
        }
    }
    // What was found before a failure stands.
    WalkRegTree(root, key, highest, bestKey);
}

// Depth first, with a key judged before its subkeys. False means that a key could not be opened or
// queried, and it ends the walk at every level above; highest and bestKey keep what they had by
// then.
bool CJvmLocator::WalkRegTree(HKEY root, const std::string& path, int& highest,
                              std::string& bestKey) const
{
    // Read access is all the walk needs: a user who may not write to the
    // vendor key still finds the installed machines.
    CRegistryKey key;
    if (key.Open(root, path, KEY_READ) != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0, longestName = 0;
    if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subKeys, &longestName, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;

    const std::string home = ReadRegistryString(path, "JavaHome");
    if (!home.empty()) {
        const int version = ::VersionFromText(LastPathComponent(home, GetACP()));
        // Strictly greater, so among equal versions the key met first stays.
        if (version > highest) {
            highest = version;
            bestKey = path;
        }
    }

    // The reported length leaves out the closing zero, hence one more.
    std::vector<char> name(longestName + 1);
    unsigned errorsInARow = 0;
    for (DWORD index = 0;; ++index) {
        // Set anew on each turn, because the call overwrites it with the length of the name it
        // returned.
        DWORD length = static_cast<DWORD>(name.size());
        LONG rc = RegEnumKeyExA(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                                nullptr);
        const EnumResult result = rc == ERROR_SUCCESS        ? EnumResult::Item
                                  : rc == ERROR_NO_MORE_ITEMS ? EnumResult::NoMoreItems
                                                              : EnumResult::Error;
        const EnumStep step = NextEnumStep(result, errorsInARow);
        if (step == EnumStep::Stop)
            return true;
        // The index still moves on, so an entry that failed is not asked for again.
        if (step == EnumStep::Skip)
            continue;
        const std::string child(name.data(), length);
        {
            CRegistryKey probe;
            // A subkey that cannot be opened is passed over here. Without this trial the recursive
            // call would return false and end the whole walk.
            if (probe.Open(key.Get(), child, KEY_READ) != ERROR_SUCCESS)
                continue;
        }
        if (!WalkRegTree(root, path + "\\" + child, highest, bestKey))
            return false;
    }
}

namespace {

// The value's key under HKEY_LOCAL_MACHINE, else under HKEY_CURRENT_USER;
// when the machine's key lacks the value, the user's is asked as well.
template <typename Query>
bool QueryMachineThenUser(const std::string& keyName, Query query)
{
    CRegistryKey key;
    bool machine = true;
    if (key.Open(HKEY_LOCAL_MACHINE, keyName, KEY_READ) != ERROR_SUCCESS) {
        if (key.Open(HKEY_CURRENT_USER, keyName, KEY_READ) != ERROR_SUCCESS)
            return false;
        machine = false;
    }
    // The query may run twice, so it must leave its output alone when it returns false.
    if (query(key))
        return true;
    // When the key opened above was already the user's, there is no second place to ask.
    if (machine) {
        CRegistryKey user;
        if (user.Open(HKEY_CURRENT_USER, keyName, KEY_READ) == ERROR_SUCCESS && query(user))
            return true;
    }
    return false;
}

}  // namespace

std::string CJvmLocator::ReadRegistryString(const std::string& keyName, const std::string& valueName)
{
    std::string text;
    // The result can be ignored: on failure text is still empty.
    QueryMachineThenUser(keyName,
                         [&](CRegistryKey& key) { return QueryText(key, valueName, text); });
    return text;
}

bool CJvmLocator::ReadRegistryPath(const std::string& keyName, const std::string& valueName,
                                   std::string& path, WideText* refused)
{
    bool usable = true;
    path.clear();
    QueryMachineThenUser(keyName, [&](CRegistryKey& key) {
        if (!QueryText(key, valueName, path))
            return false;
        // The query reports success even when the value has no usable form. The search therefore
        // stops at the machine's value and does not turn to the user's. A missing value leaves
        // usable true, so the method then returns true with an empty path.
        usable = key.UsePathForm(valueName, path, refused);
        return true;
    });
    if (!usable)
        path.clear();
    return usable;
}

bool CJvmLocator::ReadPathValue(HKEY root, REGSAM access, const std::string& keyName,
                                const std::string& valueName, std::string& text)
{
    CRegistryKey key;
    // Unlike in ReadRegistryPath, a missing value gives false here, and just the one root is
    // asked.
    return key.Open(root, keyName, access) == ERROR_SUCCESS && QueryText(key, valueName, text) &&
           key.UsePathForm(valueName, text, nullptr);
}

std::vector<RuntimeCandidate>& CJvmLocator::ModernRuntimes()
{
    // A flag rather than a test for an empty list, so a search that found nothing is not repeated.
    // Callers get the stored list itself, and marks they leave on it last.
    if (!m_bRuntimesFound) {
        m_arrRuntimes = DiscoverRuntimes();
        m_bRuntimesFound = true;
    }
    return m_arrRuntimes;
}
