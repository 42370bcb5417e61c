/*
 * Puts a product's name, version, texts and icon into the resources of a Windows program, and
 * reads version information and icons back out. ApplyIdentity takes the resource list from
 * ReadPeResources, checks the given texts and icon, builds a new version resource and icon group,
 * and hands the whole list to WritePeResources as its last step, so a refused text or icon leaves
 * the image as it was. Texts come in through Utf16 and are stored as UTF-16; what is read back
 * goes out through Utf8. VersionNode and ReadNode are the writing and reading halves of the same
 * nested layout. Numbers are little-endian throughout, except the sizes inside a PNG image.
 */
#include "pack/ProgramIdentity.h"

#include "pack/StarterTexts.h"

#include <algorithm>
#include <map>

const char kPackSection[] = "Pack";
const char kPackIconKey[] = "Icon";

// Pairs a settings key and a command-line option with the field they fill. ApplyIdentity loops
// over this table to see whether anything was asked for and to check each text, so a new entry is
// checked without further work. It shows in the program only once ApplyIdentity's own list of
// version strings names the field too.
const std::vector<IdentityKey>& IdentityKeys()
{
    static const std::vector<IdentityKey> keys = {
        {"ProductName", "--product-name", &ProgramIdentity::productName},
        {"Company", "--company", &ProgramIdentity::company},
        {"ProductVersion", "--product-version", &ProgramIdentity::productVersion},
        {"FileDescription", "--file-description", &ProgramIdentity::fileDescription},
        {"Copyright", "--copyright", &ProgramIdentity::copyright},
    };
    return keys;
}

namespace {

// Little-endian read with no bounds check of its own: the caller must know that both bytes lie
// inside the string. The casts to unsigned char keep bytes from 0x80 up from being sign-extended
// into the higher bits.
uint32_t U16(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

uint32_t U32(const std::string& b, size_t at)
{
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Built from the little-endian reader by swapping bytes back: 00 00 01 00 gives 0x0001 for the
// last two bytes, whose low byte moves up to make 256.
uint32_t Big32(const std::string& b, size_t at)
{
    return U16(b, at + 2) >> 8 | (U16(b, at + 2) & 0xff) << 8 | (U16(b, at) >> 8) << 16 |
           (U16(b, at) & 0xff) << 24;
}

// Writes the low 16 bits and drops the rest, so a caller with a larger value must have limited it
// before.
void Add16(std::string& b, uint32_t v)
{
    b += static_cast<char>(v & 0xff);
    b += static_cast<char>((v >> 8) & 0xff);
}

void Add32(std::string& b, uint32_t v)
{
    Add16(b, v & 0xffff);
    Add16(b, v >> 16);
}

// Overwrites two bytes already there, for lengths that are known only once a node is complete.
void Put16(std::string& b, size_t at, uint32_t v)
{
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// What code page 1252 puts at 0x80 to 0x9F; the rest of it is Latin-1.
const char16_t kWindows1252[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// UTF-8 where the bytes are UTF-8, else code page 1252.
std::u16string Utf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. A length of 0 marks a byte that cannot
        // start one: a stray continuation byte, or 0xF8 and above.
        const size_t length = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3
                                                                   : (c & 0xf8) == 0xf0 ? 4 : 0;
        uint32_t code = length == 1 ? c : length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
        bool good = length > 0 && i + length <= text.size();
        // The length test above has already failed a sequence cut off by the end of the text, so
        // this loop never reads past it.
        for (size_t k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            good = (next & 0xc0) == 0x80;
            code = code << 6 | (next & 0x3f);
        }
        // The smallest code that needs each length. It turns away overlong forms: C0 80 decodes to
        // 0, which is below 0x80 and so is not valid in two bytes.
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!good || code < least[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) {
            // One bad sequence makes the whole text count as code page 1252, including what was
            // already decoded, so a text is never a mix of both. "Caf" followed by the single byte
            // E9 fails here, as E9 announces three bytes, and is read again as "Café".
            out.clear();
            for (char b : text) {
                const unsigned char u = static_cast<unsigned char>(b);
                out += u >= 0x80 && u < 0xa0 ? kWindows1252[u - 0x80] : static_cast<char16_t>(u);
            }
            return out;
        }
        // Codes above 0xFFFF do not fit one UTF-16 unit and are split into a surrogate pair:
        // 0x1F600 becomes D83D DE00.
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xd800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xdc00 + ((code - 0x10000) & 0x3ff));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair into one code and steps over its second half, so that it comes
        // out as a single four-byte sequence.
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 &&
            text[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Leaves the numbers untouched and returns false when the version is empty or malformed;
// ApplyIdentity relies on this to keep the starter's own numbers. Parts not given become 0:
// "2.1.0" gives 2, 1, 0, 0.
bool VersionNumbers(const std::string& version, uint16_t numbers[4])
{
    if (!VersionProblem(version).empty())
        return false;
    std::fill(numbers, numbers + 4, 0);
    size_t part = 0;
    uint32_t value = 0;
    // The added dot closes the last number in the same way as the others. VersionProblem has
    // already limited the parts to four and each value to 65535, so neither the array index nor
    // the cast can overflow.
    for (char c : version + ".") {
        if (c == '.') {
            numbers[part++] = static_cast<uint16_t>(value);
            value = 0;
        } else {
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
    }
    return true;
}

// One node of a version resource: its length, the length of its value, its
// type (1 text, 0 bytes), its key, its value and its children, each part on
// a 4-byte boundary.
std::string VersionNode(const std::u16string& key, const std::string& value, bool text,
                        const std::vector<std::string>& children)
{
    // Room for the two lengths, which are filled in at the end when the sizes are known.
    std::string b(4, '\0');
    Add16(b, text ? 1 : 0);
    for (char16_t c : key + u'\0')
        Add16(b, c);
    // Padding is counted from the node's own start. This also holds inside a parent, because the
    // parent places each child on a 4-byte boundary. With the key "Translation", 6 + 24 bytes come
    // to 30 and the value starts at 32.
    b.resize((b.size() + 3) & ~size_t(3), '\0');
    b += value;
    for (const std::string& child : children) {
        b.resize((b.size() + 3) & ~size_t(3), '\0');
        b += child;
    }
    // The length covers the header, the key, the value and all children, but not the padding that
    // the parent adds before the next child.
    Put16(b, 0, static_cast<uint32_t>(b.size()));
    // The length of a text value is counted in UTF-16 units, its closing zero included; that of a
    // binary value in bytes. ReadNode doubles it again for type 1.
    Put16(b, 2, static_cast<uint32_t>(text ? value.size() / 2 : value.size()));
    return b;
}

// Value of a text node: UTF-16 with the closing zero, which belongs to the value's length.
std::string TextValue(const std::u16string& text)
{
    std::string b;
    for (char16_t c : text + u'\0')
        Add16(b, c);
    return b;
}

// Where the parts of one node lie, as offsets into the whole resource rather than into the node.
// Nothing but the key is copied, so the offsets mean something only together with the bytes they
// were read from.
struct Node {
    std::u16string key;
    size_t valueAt = 0, valueSize = 0, end = 0, childrenAt = 0;
};

// Reads the node at that offset, which must lie on a 4-byte boundary, without going past the
// limit, the end of its parent. False when the header or key does not fit.
bool ReadNode(const std::string& b, size_t at, size_t limit, Node& n)
{
    if (at + 6 > limit)
        return false;
    const size_t length = U16(b, at), valueLength = U16(b, at + 2), type = U16(b, at + 4);
    // A length below the 6-byte header is refused. This also guarantees that callers who step from
    // one node's end to the next always move forward.
    if (length < 6 || at + length > limit)
        return false;
    n.end = at + length;
    size_t p = at + 6;
    n.key.clear();
    for (;; p += 2) {
        if (p + 2 > n.end)
            return false;
        const char16_t c = static_cast<char16_t>(U16(b, p));
        if (c == 0)
            break;
        n.key += c;
    }
    p = (p + 2 + 3) & ~size_t(3);
    n.valueAt = p;
    n.valueSize = type == 1 ? 2 * valueLength : valueLength;
    // A value length that claims more than the node holds is cut to the node's end, so callers can
    // read valueSize bytes without another check.
    if (p + n.valueSize > n.end)
        n.valueSize = p > n.end ? 0 : n.end - p;
    // May lie past the node's end when there are no children; the callers' loops compare it with
    // the end and then do not run.
    n.childrenAt = (p + n.valueSize + 3) & ~size_t(3);
    return true;
}

}  // namespace

std::string TextAsUtf8(const std::string& text)
{
    return Utf8(Utf16(text));
}

// Returns an empty string for a good version, else the reason. An empty version is a problem here,
// so callers for whom it is optional must test for that first.
std::string VersionProblem(const std::string& version)
{
    size_t parts = 0, digits = 0;
    uint32_t value = 0;
    // With the added dot, "1." is seen as "1..", and its second dot finds no digits and is
    // refused, just as an empty text is.
    for (char c : version + ".") {
        if (c == '.') {
            if (digits == 0)
                return "a version is one to four numbers joined by dots, such as 2.1.0";
            ++parts;
            digits = 0;
            value = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            ++digits;
            // Tested after every digit, so the value never gets beyond 655,359 and a long row of
            // digits cannot wrap around.
            if (value > 65535)
                return "each number of a version is at most 65535";
        } else {
            return "a version is one to four numbers joined by dots, such as 2.1.0";
        }
    }
    if (parts > 4)
        return "a version has at most four numbers";
    return std::string();
}

// An empty text passes. The limit counts UTF-16 units, so a character outside the basic plane
// counts as two.
std::string IdentityTextProblem(const std::string& text)
{
    const std::u16string wide = Utf16(text);
    for (char16_t c : wide)
        if (c < 0x20 || c == 0x7f)
            return "the text holds a control character";
    if (wide.size() > 256)
        return "the text is longer than 256 characters";
    return std::string();
}

// Splits an icon file into its images and takes their sizes from the images themselves, not from
// the directory. On failure the list may already hold the images read before the bad one, so only
// a true result makes it usable.
bool ReadIconFile(const std::string& ico, std::vector<IconImage>& images, std::string& error,
                  std::vector<std::string>* notes)
{
    images.clear();
    if (ico.size() < 6 || U16(ico, 0) != 0 || U16(ico, 2) != 1) {
        error = "not an icon file";
        return false;
    }
    const size_t count = U16(ico, 4);
    if (count == 0 || 6 + 16 * count > ico.size()) {
        error = count == 0 ? "the icon file holds no image" : "the icon file is cut short";
        return false;
    }
    bool has16 = false, has32 = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        // Held in 64 bits so that the sum of offset and size cannot wrap around and pass the
        // bounds test.
        const uint64_t size = U32(ico, e + 8), at = U32(ico, e + 12);
        const std::string which = "image " + std::to_string(i + 1) + " of the icon";
        // 24 bytes are the least that the header reads below need: the PNG height ends at byte 24
        // and the bitmap's bit count at byte 16.
        if (size < 24 || at + size > ico.size()) {
            error = which + " lies outside the file";
            return false;
        }
        IconImage image;
        image.bytes = ico.substr(static_cast<size_t>(at), static_cast<size_t>(size));
        image.colors = static_cast<unsigned char>(ico[e + 2]);
        image.planes = U16(ico, e + 4);
        image.bitCount = U16(ico, e + 6);
        if (image.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
            // The header chunk comes first in a PNG: after the 8-byte signature and the chunk's
            // length and type, the width stands at byte 16 and the height at 20.
            image.width = Big32(image.bytes, 16);
            image.height = Big32(image.bytes, 20);
            if (image.bitCount == 0)
                image.bitCount = 32;
        } else if (U32(image.bytes, 0) >= 40) {
            const int32_t width = static_cast<int32_t>(U32(image.bytes, 4));
            const int32_t height = static_cast<int32_t>(U32(image.bytes, 8));
            image.width = width > 0 ? static_cast<unsigned>(width) : 0;
            // An icon's bitmap states the height of its colour rows and mask rows together, so a
            // 32x32 image says 64. Zero or negative sizes become 0 and are refused by the range
            // test below.
            image.height = height > 0 ? static_cast<unsigned>(height / 2) : 0;
            if (image.bitCount == 0)
                image.bitCount = U16(image.bytes, 14);
        } else {
            error = which + " is neither a bitmap nor a PNG image";
            return false;
        }
        if (image.planes == 0)
            image.planes = 1;
        if (image.width < 16 || image.width > 256 || image.height < 16 || image.height > 256) {
            error = which + " is " + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + " pixels: icons are 16 to 256 pixels";
            return false;
        }
        has16 = has16 || (image.width == 16 && image.height == 16);
        has32 = has32 || (image.width == 32 && image.height == 32);
        images.push_back(std::move(image));
    }
    // A missing common size is only worth a note and does not fail the icon; callers who pass null
    // are not told.
    if (notes) {
        notes->clear();
        for (unsigned size : {16u, 32u})
            if (!(size == 16 ? has16 : has32))
                notes->push_back("the icon has no " + std::to_string(size) + "x" +
                                 std::to_string(size) + " image: Windows scales another one");
    }
    return true;
}

// Rebuilds an icon file from the program's first icon group. Returns an empty string when there is
// no group, when it is cut short or when it names an icon that is not there.
std::string IconFileOfProgram(const std::vector<PeResource>& resources)
{
    const PeResource* group = FindPeResource(resources, kResourceIconGroup);
    if (!group || group->data.size() < 6)
        return std::string();
    const std::string& g = group->data;
    const size_t count = U16(g, 4);
    if (6 + 14 * count > g.size())
        return std::string();
    // The icons by number, the last language of each in the directory's
    // order, looked up once per entry: searched through for each entry, a
    // group of 65,000 entries over as many icons (which the reader's limits
    // let through) took billions of comparisons.
    std::map<uint16_t, const PeResource*> icons;
    uint64_t most = 0;
    for (const PeResource& r : resources) {
        if (r.typeName.empty() && r.type == kResourceIcon && r.name.empty())
            icons[r.id] = &r;
        most += r.data.size();
    }
    // The 6-byte header is the same in a group and in an icon file, so it is taken over as it
    // stands.
    std::string head = g.substr(0, 6), images;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 14 * i;
        const auto found = icons.find(static_cast<uint16_t>(U16(g, e + 12)));
        if (found == icons.end())
            return std::string();
        const PeResource* icon = found->second;
        // A group names each icon once, so its images come to no more than
        // the resources hold. Entries that name one icon over and over make
        // the file a multiple of the program: a 1 MB icon named 65,535 times
        // is 64 GB. Such a group gives no icon file.
        if (images.size() + icon->data.size() > most)
            return std::string();
        // The first 8 bytes of an entry are alike in both forms. A group's entry goes on with a
        // size and an icon number (14 bytes), a file's with a size and an offset (16 bytes). With
        // two images of 1,000 bytes each, the offsets are 6 + 32 = 38 and 1038.
        head += g.substr(e, 8);
        Add32(head, static_cast<uint32_t>(icon->data.size()));
        Add32(head, static_cast<uint32_t>(6 + 16 * count + images.size()));
        images += icon->data;
    }
    return head + images;
}

// Gives the first string of that name, or null. The pointer leads into this object's list and
// lasts only while the list is unchanged.
const std::string* VersionInfo::Find(const std::string& name) const
{
    for (const auto& s : strings)
        if (s.first == name)
            return &s.second;
    return nullptr;
}

// False only when the root node or its fixed block is not sound. Damage further in ends the
// reading of strings, but what was read up to there is kept and the result is still true.
bool ReadVersionResource(const std::string& data, VersionInfo& info)
{
    info = VersionInfo();
    Node root;
    // The fixed block is 52 bytes long; since ReadNode has cut valueSize to what is there, this
    // test also covers the reads of the version numbers below.
    if (!ReadNode(data, 0, data.size(), root) || root.key != u"VS_VERSION_INFO" ||
        root.valueSize < 52 || U32(data, root.valueAt) != 0xfeef04bd)
        return false;
    // The file's version stands at bytes 8 and 12 of the fixed block, the product's at 16 and 20.
    // Each 32-bit half holds two numbers, the higher one first: 0x00020001 is 2 and 1.
    for (int i = 0; i < 2; ++i) {
        const uint32_t most = U32(data, root.valueAt + 8 + 8 * i);
        const uint32_t least = U32(data, root.valueAt + 12 + 8 * i);
        uint16_t* numbers = i == 0 ? info.fileVersion : info.productVersion;
        numbers[0] = static_cast<uint16_t>(most >> 16);
        numbers[1] = static_cast<uint16_t>(most);
        numbers[2] = static_cast<uint16_t>(least >> 16);
        numbers[3] = static_cast<uint16_t>(least);
    }
    for (size_t at = root.childrenAt; at < root.end;) {
        Node block;
        if (!ReadNode(data, at, root.end, block))
            break;
        if (block.key == u"StringFileInfo") {
            Node table;
            // Only the first string table is read; tables for further languages are passed over.
            if (ReadNode(data, block.childrenAt, block.end, table)) {
                for (size_t s = table.childrenAt; s < table.end;) {
                    Node text;
                    if (!ReadNode(data, s, table.end, text))
                        break;
                    std::u16string value;
                    for (size_t k = 0; k + 1 < text.valueSize; k += 2)
                        value += static_cast<char16_t>(U16(data, text.valueAt + k));
                    // The closing zero is part of the stored value and would otherwise end up in
                    // the text, where it would spoil comparisons.
                    while (!value.empty() && value.back() == 0)
                        value.pop_back();
                    info.strings.emplace_back(Utf8(text.key), Utf8(value));
                    // The padding between nodes belongs to neither of them, so the next one starts
                    // at the rounded end.
                    s = (text.end + 3) & ~size_t(3);
                }
            }
            break;
        }
        at = (block.end + 3) & ~size_t(3);
    }
    return true;
}

// Gives the program the product's version strings, icon and starter texts. Every input is checked
// before the image is written. The original name alone does not count as something asked for, but
// it goes into the version resource whenever one is written.
bool ApplyIdentity(std::string& image, const ProgramIdentity& identity, std::string& error)
{
    std::vector<PeResource> resources;
    // A failure is held back here, because an unreadable image matters only if there is something
    // to put into it; the reason stays in error for the return below.
    const bool readable = ReadPeResources(image, resources, error);
    bool asked = !identity.icon.empty() || !identity.starterTexts.empty();
    for (const IdentityKey& k : IdentityKeys())
        asked = asked || !(identity.*k.field).empty();
    // A program without resources keeps its face when nothing of the product
    // is to be shown on it; what else it lacks is the caller's to tell.
    if (!asked && (!readable || resources.empty())) {
        error.clear();
        return true;
    }
    if (!readable)
        return false;
    VersionInfo own;
    const PeResource* ownVersion = FindPeResource(resources, kResourceVersion);
    if (!ownVersion || !ReadVersionResource(ownVersion->data, own)) {
        error = "the starter has no version resource";
        return false;
    }
    // The new version and icon resources take the language of the starter's version resource.
    const uint16_t language = ownVersion->language;

    std::vector<IconImage> icons;
    if (!identity.icon.empty() && !ReadIconFile(identity.icon, icons, error))
        return false;
    for (const IdentityKey& k : IdentityKeys()) {
        const std::string& text = identity.*k.field;
        std::string problem = IdentityTextProblem(text);
        // Only a version that was given is checked, as VersionProblem would refuse an empty one.
        if (problem.empty() && k.field == &ProgramIdentity::productVersion && !text.empty())
            problem = VersionProblem(text);
        if (!problem.empty()) {
            error = std::string(k.option) + ": " + problem;
            return false;
        }
    }

    // The file's version is the product's where it is given, else the
    // starter's own.
    uint16_t numbers[4];
    std::copy(own.fileVersion, own.fileVersion + 4, numbers);
    // The result can be ignored: a malformed version has been refused above, and an empty one
    // leaves the starter's numbers in place.
    VersionNumbers(identity.productVersion, numbers);
    const std::string* ownText = own.Find("FileVersion");
    std::vector<std::pair<const char*, std::string>> fields = {
        {"CompanyName", identity.company},
        {"FileDescription",
         !identity.fileDescription.empty() ? identity.fileDescription
         : !identity.productName.empty()   ? identity.productName + " Setup"
                                           : std::string("Setup")},
        {"FileVersion", !identity.productVersion.empty() ? identity.productVersion
                        : ownText                        ? *ownText
                                                         : std::string()},
        {"InternalName", identity.originalName.substr(0, identity.originalName.rfind('.'))},
        {"LegalCopyright", identity.copyright},
        {"OriginalFilename", identity.originalName},
        {"ProductName", identity.productName},
        {"ProductVersion", identity.productVersion},
    };
    // Empty fields are left out altogether rather than written as empty strings. Without a product
    // version, for example, there is no ProductVersion string, while the fixed block still carries
    // the starter's numbers.
    std::vector<std::string> strings;
    for (const auto& f : fields)
        if (!f.second.empty()) {
            std::u16string key;
            for (const char* c = f.first; *c; ++c)
                key += static_cast<char16_t>(*c);
            strings.push_back(VersionNode(key, TextValue(Utf16(f.second)), true, {}));
        }
    std::string fixed;
    const uint32_t most = static_cast<uint32_t>(numbers[0]) << 16 | numbers[1];
    const uint32_t least = static_cast<uint32_t>(numbers[2]) << 16 | numbers[3];
    // Thirteen values of 4 bytes make the 52-byte fixed block that ReadVersionResource expects.
    // The version pair stands in it twice, for the file and for the product: 2.1.0 gives
    // 0x00020001 and 0.
    for (uint32_t v : {0xfeef04bdu, 0x00010000u, most, least, most, least, 0x3fu, 0u,
                       4u /* 32-bit Windows */, 1u /* an application */, 0u, 0u, 0u})
        Add32(fixed, v);
    std::string translation;
    // Must name the same language and code page as the key of the string table: "040904b0" is 0409
    // and 04b0 in hexadecimal, and 0x04b0 is 1200. Readers use this pair to find the table.
    Add16(translation, 0x0409);
    Add16(translation, 1200);  // UTF-16
    const std::string version = VersionNode(
        u"VS_VERSION_INFO", fixed, false,
        {VersionNode(u"StringFileInfo", "", true, {VersionNode(u"040904b0", "", true, strings)}),
         VersionNode(u"VarFileInfo", "", true,
                     {VersionNode(u"Translation", translation, false, {})})});

    // The starter's own icons and version give way to the product's.
    std::vector<PeResource> out;
    // Resources with a type given by text have a type number of 0 and are kept. Icons and icon
    // groups are dropped together, and only when a new icon replaces them, since a group refers to
    // its icons by number.
    for (const PeResource& r : resources)
        if (!r.typeName.empty() ||
            (r.type != kResourceVersion && (icons.empty() || (r.type != kResourceIcon &&
                                                              r.type != kResourceIconGroup))))
            out.push_back(r);
    PeResource v;
    v.type = kResourceVersion;
    v.id = 1;
    v.language = language;
    v.data = version;
    out.push_back(v);
    if (!identity.starterTexts.empty()) {
        PeResource texts;
        texts.type = kResourceData;
        texts.id = static_cast<uint16_t>(kStarterTextsResource);
        texts.data = identity.starterTexts;
        // Takes out earlier texts of the same number in any language, so that exactly one such
        // resource remains.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&texts](const PeResource& r) {
                                     return r.typeName.empty() && r.type == texts.type &&
                                            r.name.empty() && r.id == texts.id;
                                 }),
                  out.end());
        out.push_back(texts);
    }
    if (!icons.empty()) {
        PeResource group;
        group.type = kResourceIconGroup;
        group.id = 1;
        group.language = language;
        Add16(group.data, 0);
        Add16(group.data, 1);
        Add16(group.data, static_cast<uint32_t>(icons.size()));
        // Each image becomes a resource of its own, numbered from 1, and the group's entry refers
        // to it by that number. The count comes from a 16-bit field of the icon file, so the
        // numbers fit.
        for (size_t i = 0; i < icons.size(); ++i) {
            const IconImage& icon = icons[i];
            PeResource r;
            r.type = kResourceIcon;
            r.id = static_cast<uint16_t>(i + 1);
            r.language = language;
            r.data = icon.bytes;
            out.push_back(r);
            // The size has one byte in the entry, so 256 is written as 0.
            group.data += static_cast<char>(icon.width >= 256 ? 0 : icon.width);
            group.data += static_cast<char>(icon.height >= 256 ? 0 : icon.height);
            group.data += static_cast<char>(icon.colors);
            group.data += '\0';
            Add16(group.data, icon.planes);
            Add16(group.data, icon.bitCount);
            Add32(group.data, static_cast<uint32_t>(icon.bytes.size()));
            Add16(group.data, r.id);
        }
        out.push_back(group);
    }
    return WritePeResources(image, out, error);
}
