// The product's face on a one-file program: the resource tree rewritten in
// place of the starter's, the version resource and the icon group as the
// system reads them, and the texts and icons refused with the reason.
#include "pack/ProgramIdentity.h"
#include "tests/host/TestImages.h"

#include <gtest/gtest.h>

using namespace testimages;

namespace {

TEST(ProgramIdentity, VersionsAndTextsAreCheckedAsTheResourceHoldsThem)
{
    const struct {
        const char* version;
        const char* problem;  // "" for none
    } versions[] = {
        {"2", ""},
        {"17.0.11.9", ""},
        {"65535.0.0.065535", ""},
        {"", "one to four numbers"},
        {"1.2.3.4.5", "at most four"},
        {"1..2", "one to four numbers"},
        {"2.", "one to four numbers"},
        {"v2.1", "one to four numbers"},
        {"2.1-beta", "one to four numbers"},
        {"65536", "at most 65535"},
        {"1.0000099999", "at most 65535"},
    };
    for (const auto& c : versions) {
        const std::string problem = VersionProblem(c.version);
        EXPECT_EQ(*c.problem == 0, problem.empty()) << c.version << ": " << problem;
        EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.version << ": " << problem;
    }
    EXPECT_EQ("", IdentityTextProblem("Produkt \xc3\x84rger \xe2\x84\xa2"));
    EXPECT_EQ("", IdentityTextProblem(std::string(256, 'x')));
    EXPECT_NE("", IdentityTextProblem(std::string(257, 'x')));
    EXPECT_NE("", IdentityTextProblem("two\nlines"));
}

TEST(ProgramIdentity, IconFilesAreReadOrRefusedWithTheReason)
{
    std::string outside = IconFile({16});
    outside.resize(outside.size() - 1);
    std::string cursor = IconFile({32});
    cursor[2] = 2;
    const struct {
        const char* what;
        std::string ico;
        const char* error;  // "" for a good icon
        size_t notes;
    } cases[] = {
        {"bitmaps and a PNG", IconFile({16, 32, 48}, {256}), "", 0},
        {"no 16 or 32", IconFile({48}), "", 2},
        {"too small", IconFile({16, 8}), "image 2 of the icon is 8x8 pixels", 0},
        {"too large", IconFile({32}, {512}), "512x512 pixels", 0},
        {"cut short", outside, "lies outside the file", 0},
        {"a cursor", cursor, "not an icon file", 0},
        {"no image", IconFile({}), "holds no image", 0},
        {"no file", "", "not an icon file", 0},
    };
    for (const auto& c : cases) {
        std::vector<IconImage> images;
        std::vector<std::string> notes;
        std::string error;
        EXPECT_EQ(*c.error == 0, ReadIconFile(c.ico, images, error, &notes)) << c.what;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.what << ": " << error;
        if (!*c.error)
            EXPECT_EQ(c.notes, notes.size()) << c.what;
    }
    std::vector<IconImage> images;
    std::string error;
    ASSERT_TRUE(ReadIconFile(IconFile({16}, {256}), images, error));
    EXPECT_EQ(256u, images[1].width);
    EXPECT_EQ(32u, images[1].bitCount);
}

// The product's resources replace the starter's version and join its
// manifest; the base relocations move behind the grown resources, byte for
// byte, and the headers follow them, in both header forms.
TEST(ProgramIdentity, ResourcesAreRewrittenAndTheImageStaysWhole)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "64-bit" : "32-bit");
        std::string image = StarterImage(wide);
        const size_t opt = 0x58, dirs = opt + (wide ? 112 : 96);
        const std::string relocations = image.substr(Get(image, opt + (wide ? 240 : 224) + 80 + 20), 12);

        ProgramIdentity identity;
        identity.productName = "Produkt \xc4rger";  // code page 1252
        identity.productVersion = "3.1.4";
        identity.company = "Example Ltd";
        identity.icon = IconFile({16, 32}, {256});
        identity.originalName = "product-3.1.4.exe";
        std::string error;
        ASSERT_TRUE(ApplyIdentity(image, identity, error)) << error;

        std::vector<PeResource> resources;
        ASSERT_TRUE(ReadPeResources(image, resources, error)) << error;
        std::vector<uint16_t> types;
        for (const PeResource& r : resources)
            types.push_back(r.type);
        EXPECT_EQ((std::vector<uint16_t>{3, 3, 3, 14, 16, 24}), types);  // in the directory's order
        EXPECT_EQ(StarterResources()[1].data, resources.back().data);
        const PeResource* group = FindPeResource(resources, kResourceIconGroup);
        ASSERT_NE(nullptr, group);
        EXPECT_EQ(IconFile({16, 32}, {256}), IconFileOfProgram(resources));

        VersionInfo version;
        ASSERT_TRUE(ReadVersionResource(FindPeResource(resources, kResourceVersion)->data, version));
        const std::vector<std::pair<std::string, std::string>> strings = {
            {"CompanyName", "Example Ltd"},
            {"FileDescription", "Produkt \xc3\x84rger Setup"},
            {"FileVersion", "3.1.4"},
            {"InternalName", "product-3.1.4"},
            {"OriginalFilename", "product-3.1.4.exe"},
            {"ProductName", "Produkt \xc3\x84rger"},
            {"ProductVersion", "3.1.4"},
        };
        EXPECT_EQ(strings, version.strings);
        EXPECT_EQ((std::vector<uint16_t>{3, 1, 4, 0}),
                  std::vector<uint16_t>(version.fileVersion, version.fileVersion + 4));

        // Sections on their boundaries, the relocations behind the resources
        // and found where the directory says, the image's size the sum.
        const size_t rsrc = opt + (wide ? 240 : 224) + 40, reloc = rsrc + 40;
        EXPECT_EQ(Get(image, rsrc + 8), Get(image, dirs + 20));
        EXPECT_EQ(0u, Get(image, rsrc + 16) % 0x200);
        EXPECT_EQ(Get(image, reloc + 12), Get(image, dirs + 40));
        EXPECT_EQ(0u, Get(image, reloc + 12) % 0x1000);
        EXPECT_LE(Get(image, rsrc + 12) + Get(image, rsrc + 8), Get(image, reloc + 12));
        EXPECT_EQ(Get(image, rsrc + 20) + Get(image, rsrc + 16), Get(image, reloc + 20));
        EXPECT_EQ(relocations, image.substr(Get(image, reloc + 20), 12));
        EXPECT_EQ(image.size(), Get(image, reloc + 20) + Get(image, reloc + 16));
        EXPECT_EQ(Get(image, reloc + 12) + 0x1000, Get(image, opt + 56));

        // Applied again, to the image it gave, the same texts give the same resources.
        std::string again = image;
        ASSERT_TRUE(ApplyIdentity(again, identity, error)) << error;
        EXPECT_EQ(image, again);
    }

    // Without a product version the file keeps the starter's version; nothing
    // is written where the product gives no text.
    std::string image = StarterImage(false);
    ProgramIdentity plain;
    plain.originalName = "setup-packed.exe";
    std::string error;
    ASSERT_TRUE(ApplyIdentity(image, plain, error)) << error;
    std::vector<PeResource> resources;
    ASSERT_TRUE(ReadPeResources(image, resources, error));
    VersionInfo version;
    ASSERT_TRUE(ReadVersionResource(FindPeResource(resources, kResourceVersion)->data, version));
    EXPECT_EQ(1, version.fileVersion[0]);
    EXPECT_EQ(nullptr, version.Find("ProductName"));
    EXPECT_EQ(nullptr, version.Find("CompanyName"));
    EXPECT_EQ("Setup", *version.Find("FileDescription"));
    EXPECT_EQ("1.0.0.0", *version.Find("FileVersion"));
    EXPECT_EQ(nullptr, FindPeResource(resources, kResourceIconGroup));
}

TEST(ProgramIdentity, ImagesItCannotRewriteAreRefusedUntouched)
{
    ProgramIdentity identity;
    identity.productName = "Product";
    std::string error;

    // Something behind the sections: an archive, or a signature.
    std::string appended = StarterImage(false) + "PK\5\6";
    const std::string before = appended;
    EXPECT_FALSE(ApplyIdentity(appended, identity, error));
    EXPECT_NE(std::string::npos, error.find("not the last part")) << error;
    EXPECT_EQ(before, appended);

    // A resource tree that points out of its section.
    std::string broken = StarterImage(false);
    Put(broken, 0x600 + 16 + 4, 0x80000000u | 0x7ffffff0u, 4);
    EXPECT_FALSE(ApplyIdentity(broken, identity, error));
    EXPECT_NE(std::string::npos, error.find("cannot be read")) << error;

    // No program at all, and a program without resources, are left alone
    // when nothing of the product is given.
    std::string text = "MZ not a program", bare = StarterImage(false);
    Put(bare, 0x58 + 96 + 16, 0, 4);
    const std::string bareBefore = bare;
    ProgramIdentity nothing;
    nothing.originalName = "setup-packed.exe";
    EXPECT_TRUE(ApplyIdentity(text, nothing, error));
    EXPECT_TRUE(ApplyIdentity(bare, nothing, error));
    EXPECT_EQ(bareBefore, bare);
    EXPECT_FALSE(ApplyIdentity(text, identity, error));
    EXPECT_FALSE(ApplyIdentity(bare, identity, error));
}

// Trees a linker never writes: directories reached twice (a loop, or one
// subdirectory shared, which walked whole multiplies), more entries than any
// program carries, data or names read over and over. Each is refused at once
// with the reason, before the reader has collected much.
TEST(ProgramIdentity, ResourceTreesThatLoopShareOrSwellAreRefused)
{
    // Two subdirectories of countA and countB resources, every leaf on one
    // datum: 3 + countA + countB entries.
    auto wide = [](uint32_t countA, uint32_t countB) {
        const uint32_t a = 24 + 32, b = a + 16 + 8 * countA, leaf = b + 16 + 8 * countB;
        std::string tree;
        TreeDirectory(tree, 0, 1, 0x80000000u | 24);
        TreeDirectory(tree, 24, 2, 0x80000000u | a);
        Put(tree, 24 + 16 + 8 + 4, 0x80000000u | b, 4);
        TreeDirectory(tree, a, countA, leaf);
        TreeDirectory(tree, b, countB, leaf);
        TreeData(tree, leaf, leaf + 16, 4);
        return ImageWithTree(tree + "data");
    };
    // A type, a name and leaves resources of size bytes on one datum; the
    // type named by a text of nameLength characters where that is not 0.
    auto repeated = [](uint32_t leaves, uint32_t size, uint32_t nameLength) {
        const uint32_t language = 48, leaf = language + 16 + 8 * leaves, name = leaf + 16;
        const uint32_t data = name + 2 + 2 * nameLength;
        std::string tree;
        TreeDirectory(tree, 0, 1, 0x80000000u | 24);
        TreeDirectory(tree, 24, 1, 0x80000000u | language);
        TreeDirectory(tree, language, leaves, leaf);
        TreeData(tree, leaf, data, size);
        if (nameLength) {
            Put(tree, 16, 0x80000000u | name, 4);
            tree.resize(name + 2, '\0');
            Put(tree, name, nameLength, 2);
            tree += std::string(2 * nameLength, 'n');
        }
        tree.resize(data, '\0');
        return ImageWithTree(tree + std::string(size, 'd'));
    };
    std::string itself, back;
    TreeDirectory(itself, 0, 1, 0x80000000u);
    TreeDirectory(back, 0, 1, 0x80000000u | 24);
    TreeDirectory(back, 24, 1, 0x80000000u);

    const char* const twice = "a resource directory is reached twice (shared, or in a loop)";
    const char* const entries = "the resource tree has more than 65536 entries";
    const char* const bytes = "their data and names add up to more than the whole image";
    const struct {
        const char* what;
        std::string image;
        const char* problem;  // "" where the tree is read
        size_t resources;
    } cases[] = {
        {"a directory that leads to itself", ImageWithTree(itself), twice, 0},
        {"a subdirectory that leads back to the root", ImageWithTree(back), twice, 0},
        {"two entries share a subdirectory", SharedTreeImage(2), twice, 0},
        // 8 KB that a whole walk reads as 27 million resources.
        {"one subdirectory shared on every level", SharedTreeImage(300), twice, 0},
        {"entries at the limit", wide(32767, 32766), "", 65533},
        {"one entry over the limit", wide(32767, 32767), entries, 0},
        {"entries far over the limit", wide(65535, 65535), entries, 0},
        {"one datum for several resources", repeated(3, 64, 0), "", 3},
        {"one datum read to more than the image", repeated(3, 4000, 0), bytes, 0},
        {"a long type name carried by every resource", repeated(10, 0, 1000), bytes, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeResource> resources;
        std::string error;
        EXPECT_EQ(*c.problem == 0, ReadPeResources(c.image, resources, error)) << error;
        EXPECT_EQ(c.resources, resources.size());
        if (!*c.problem)
            continue;
        EXPECT_EQ(std::string("its resources cannot be read: ") + c.problem, error);
        // setup-pack's words for a starter with such a tree.
        std::string image = c.image, applied;
        ProgramIdentity identity;
        identity.productName = "Product";
        EXPECT_FALSE(ApplyIdentity(image, identity, applied));
        EXPECT_EQ(error, applied);
    }
}

// The icon group as an .ico file: each icon found by its number among the
// icons given by number, the last of its languages where it has several.
// The icons are indexed by number once, not searched for each entry: the
// reader lets through groups of tens of thousands of entries over as many
// icons, which a search per entry took minutes to match up.
TEST(ProgramIdentity, TheIconGroupIsReadWithTheIconsItNames)
{
    PeResource typed = IconResource(1, "typed"), named = IconResource(0, "named");
    typed.type = 0;
    typed.typeName = u"ICON";
    named.name = u"ONE";

    // 32,765 icons and a group naming each: with the tree's other entries,
    // at the reader's limit of 65,536.
    std::vector<PeResource> many;
    std::vector<uint16_t> ids;
    std::vector<std::string> images;
    for (uint16_t id = 1; id <= 32765; ++id) {
        std::string data;
        Add(data, id, 4);
        many.push_back(IconResource(id, data));
        ids.push_back(id);
        images.push_back(data);
    }
    many.push_back(IconGroupResource(ids));
    const std::string manyFile = IconFileOf(images);

    // One icon in 65,000 languages, named by each of 65,000 entries of the
    // group: the last language for every entry.
    std::vector<PeResource> languages;
    for (uint16_t language = 1; language <= 65000; ++language) {
        std::string data;
        Add(data, language, 4);
        languages.push_back(IconResource(1, data, language));
    }
    languages.push_back(IconGroupResource(std::vector<uint16_t>(65000, 1)));
    std::string last;
    Add(last, 65000, 4);
    const std::string languagesFile = IconFileOf(std::vector<std::string>(65000, last));

    const struct {
        const char* what;
        std::vector<PeResource> resources;
        std::string ico;  // "" for none
    } cases[] = {
        {"icons named in another order than the directory's",
         {IconResource(1, "one"), IconResource(2, "two"), IconResource(3, "three"),
          IconGroupResource({3, 1, 2})},
         IconFileOf({"three", "one", "two"})},
        {"an icon in two languages: the last in the directory's order",
         {IconResource(1, "english", 0x409), IconResource(1, "german", 0x407), IconGroupResource({1})},
         IconFileOf({"english"})},
        {"an icon the group names is missing", {IconResource(1, "one"), IconGroupResource({1, 2})}, ""},
        {"the icon's type given by text", {typed, IconGroupResource({1})}, ""},
        {"the icon's name given by text", {named, IconGroupResource({0})}, ""},
        {"no group", {IconResource(1, "one")}, ""},
        // As a file, 64 MB made of 80 KB of resources.
        {"one icon of 64 KB named by 1,000 entries",
         {IconResource(1, std::string(65536, 'i')), IconGroupResource(std::vector<uint16_t>(1000, 1))},
         ""},
        {"32,765 icons, each named once", many, manyFile},
        {"65,000 languages of one icon, named 65,000 times", languages, languagesFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeResource> resources;
        std::string error;
        ASSERT_TRUE(ReadPeResources(ImageWithResources(c.resources), resources, error)) << error;
        ASSERT_EQ(c.resources.size(), resources.size());
        EXPECT_TRUE(c.ico == IconFileOfProgram(resources));  // not printed: some are megabytes
    }
}

// A resource directory may lie anywhere in its section's file data. Where
// the section goes on in memory beyond its bytes in the file, a directory
// placed there has no bytes of the file: the system sees zeros, and the
// reader refuses the tree rather than read what the file holds further on.
TEST(ProgramIdentity, ResourceDirectoriesOutsideTheirSectionsFileDataAreRefused)
{
    // A tree of one resource, "data", for a directory at that address.
    auto single = [](uint32_t address) {
        std::string tree;
        TreeDirectory(tree, 0, 1, 0x80000000u | 24);
        TreeDirectory(tree, 24, 1, 0x80000000u | 48);
        TreeDirectory(tree, 48, 1, 72);
        TreeData(tree, 72, 88, 4);
        Put(tree, 72, address + 88, 4);
        return tree + "data";
    };
    const size_t header = 0x58 + 224, directory = 0x58 + 96 + 16;
    // A section of 0x200 bytes in the file (at 0x200) and 0x1000 in memory
    // (at 0x1000), its resource directory into bytes in, and the file
    // holding the tree there, in the section's bytes or behind them.
    auto placed = [&](uint32_t into) {
        std::string image = ImageWithTree(std::string(0x200, 'x'));
        Put(image, header + 8, 0x1000, 4);
        Put(image, directory, 0x1000 + into, 4);
        const std::string tree = single(0x1000 + into);
        image.resize(std::max(image.size(), 0x200 + into + tree.size()), '\0');
        image.replace(0x200 + into, tree.size(), tree);
        return image;
    };
    // A section said to lie 0x2000 bytes at 0xfffff200 in the file, its
    // directory 0x1000 in: 32 bits of file offset wrap round to 0x200,
    // where the file holds a tree.
    std::string wrapped = ImageWithTree(single(0x2000));
    Put(wrapped, header + 8, 0x2000, 4);
    Put(wrapped, header + 16, 0x2000, 4);
    Put(wrapped, header + 20, 0xfffff200u, 4);
    Put(wrapped, directory, 0x2000, 4);

    const struct {
        const char* what;
        std::string image;
        bool read;
    } cases[] = {
        {"a directory at the start of the section", placed(0), true},
        {"a directory inside the section's file data", placed(0x100), true},
        {"a directory where the section's file data ends", placed(0x200), false},
        {"a directory past the section's file data", placed(0x300), false},
        {"a directory whose offset in the file wraps round", wrapped, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PeResource> resources;
        std::string error;
        EXPECT_EQ(c.read, ReadPeResources(c.image, resources, error)) << error;
        if (c.read) {
            ASSERT_EQ(1u, resources.size());
            EXPECT_EQ("data", resources[0].data);
        } else {
            EXPECT_TRUE(resources.empty());
            EXPECT_EQ("its resources cannot be read", error);
        }
    }
}

}  // namespace
