// Small Windows program images and icon files for the host tests of the
// resource writer: laid out as the linkers lay out the starter (the
// resources, then the base relocations, last), with a version resource and a
// manifest of their own and, where asked, the empty slot of the archive's
// seal in their read-only data.
#pragma once

#include "pack/PeResources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testimages {

inline void Put(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

inline void Add(std::string& b, uint32_t v, int bytes)
{
    b.append(bytes, '\0');
    Put(b, b.size() - bytes, v, bytes);
}

inline uint32_t Get(const std::string& b, size_t at, int bytes = 4)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A version resource as the resource compiler writes one: version 1.0.0.0,
// the file's description and version as texts.
inline std::string StarterVersion()
{
    auto node = [](const std::u16string& key, const std::string& value, bool text,
                   const std::string& children) {
        std::string b(6, '\0');
        Put(b, 4, text ? 1 : 0, 2);
        for (char16_t c : key + u'\0')
            Add(b, c, 2);
        b.resize((b.size() + 3) & ~size_t(3), '\0');
        b += value;
        if (!children.empty())
            b.resize((b.size() + 3) & ~size_t(3), '\0');
        b += children;
        Put(b, 0, static_cast<uint32_t>(b.size()), 2);
        Put(b, 2, static_cast<uint32_t>(text ? value.size() / 2 : value.size()), 2);
        b.resize((b.size() + 3) & ~size_t(3), '\0');
        return b;
    };
    auto text = [](const std::u16string& t) {
        std::string b;
        for (char16_t c : t + u'\0')
            Add(b, c, 2);
        return b;
    };
    std::string fixed;
    for (uint32_t v : {0xfeef04bdu, 0x10000u, 0x10000u, 0u, 0x10000u, 0u, 0x3fu, 0u, 4u, 1u, 0u, 0u, 0u})
        Add(fixed, v, 4);
    const std::string strings = node(u"FileDescription", text(u"Setup"), true, "") +
                                node(u"FileVersion", text(u"1.0.0.0"), true, "");
    return node(u"VS_VERSION_INFO", fixed, false,
                node(u"StringFileInfo", "", true, node(u"040904b0", "", true, strings)));
}

inline std::vector<PeResource> StarterResources()
{
    std::vector<PeResource> r(2);
    r[0].type = kResourceVersion;
    r[0].id = 1;
    r[0].language = 0x409;
    r[0].data = StarterVersion();
    r[1].type = 24;  // the manifest
    r[1].id = 1;
    r[1].language = 0x409;
    r[1].data = "<assembly>the starter's manifest</assembly>";
    return r;
}

// A program: read-only data (holding rdata), the resources, the base
// relocations. wide: the 64-bit form of the headers.
inline std::string StarterImage(bool wide, const std::string& rdata = "read-only data")
{
    const uint32_t optionalSize = wide ? 240 : 224, sections = 3;
    std::string b(0x400, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put(b, 0x3c, 0x40, 4);
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    Put(b, 0x44, wide ? 0x8664 : 0x14c, 2);
    Put(b, 0x46, sections, 2);
    Put(b, 0x54, optionalSize, 2);
    const size_t opt = 0x58;
    Put(b, opt, wide ? 0x20b : 0x10b, 2);
    Put(b, opt + 32, 0x1000, 4);
    Put(b, opt + 36, 0x200, 4);
    Put(b, opt + 56, 0x4000, 4);
    Put(b, opt + 60, 0x400, 4);
    const size_t dirs = opt + (wide ? 112 : 96);
    Put(b, opt + (wide ? 108 : 92), 16, 4);
    Put(b, dirs + 16, 0x2000, 4);  // the resources: an empty root for now
    Put(b, dirs + 20, 16, 4);
    Put(b, dirs + 40, 0x3000, 4);  // the base relocations
    Put(b, dirs + 44, 12, 4);
    const char* names[] = {".rdata", ".rsrc", ".reloc"};
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t h = opt + optionalSize + 40 * i;
        b.replace(h, std::string(names[i]).size(), names[i]);
        Put(b, h + 8, i == 0 ? 0x200 : i == 1 ? 16 : 12, 4);
        Put(b, h + 12, 0x1000 * (i + 1), 4);
        Put(b, h + 16, 0x200, 4);
        Put(b, h + 20, 0x400 + 0x200 * i, 4);
    }
    std::string data = rdata;
    data.resize(0x200, '\0');
    b += data + std::string(0x200, '\0');
    std::string relocations;
    for (uint32_t v : {0x1000u, 12u})
        Add(relocations, v, 4);
    Add(relocations, 0x3004, 2);
    Add(relocations, 0, 2);
    relocations.resize(0x200, '\0');
    b += relocations;
    std::string error;
    WritePeResources(b, StarterResources(), error);
    return b;
}

// A program holding these resources, laid out by the resource writer.
inline std::string ImageWithResources(const std::vector<PeResource>& resources)
{
    std::string image = StarterImage(false), error;
    WritePeResources(image, resources, error);
    return image;
}

// An icon (type 3) of that number and language.
inline PeResource IconResource(uint16_t id, const std::string& data, uint16_t language = 0x409)
{
    PeResource r;
    r.type = kResourceIcon;
    r.id = id;
    r.language = language;
    r.data = data;
    return r;
}

// An icon group (type 14) whose entries name these icon numbers, each
// entry a 16x16 image of 32 bits.
inline PeResource IconGroupResource(const std::vector<uint16_t>& ids)
{
    PeResource r;
    r.type = kResourceIconGroup;
    r.id = 1;
    r.language = 0x409;
    Add(r.data, 0, 2);
    Add(r.data, 1, 2);
    Add(r.data, static_cast<uint32_t>(ids.size()), 2);
    for (uint16_t id : ids) {
        r.data += std::string("\x10\x10\0\0", 4);
        Add(r.data, 1, 2);
        Add(r.data, 32, 2);
        Add(r.data, 0, 4);
        Add(r.data, id, 2);
    }
    return r;
}

// The .ico file of these images in that order, each entry as
// IconGroupResource writes it.
inline std::string IconFileOf(const std::vector<std::string>& images)
{
    std::string head, data;
    Add(head, 0, 2);
    Add(head, 1, 2);
    Add(head, static_cast<uint32_t>(images.size()), 2);
    for (const std::string& image : images) {
        head += std::string("\x10\x10\0\0", 4);
        Add(head, 1, 2);
        Add(head, 32, 2);
        Add(head, static_cast<uint32_t>(image.size()), 4);
        Add(head, static_cast<uint32_t>(6 + 16 * images.size() + data.size()), 4);
        data += image;
    }
    return head + data;
}

// A 32-bit program whose only section is a resource tree given byte for
// byte: the section at address 0x1000, its bytes at 0x200 in the file.
inline std::string ImageWithTree(const std::string& tree)
{
    const uint32_t optionalSize = 224, raw = static_cast<uint32_t>((tree.size() + 0x1ff) & ~size_t(0x1ff));
    std::string b(0x200, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put(b, 0x3c, 0x40, 4);
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    Put(b, 0x44, 0x14c, 2);
    Put(b, 0x46, 1, 2);
    Put(b, 0x54, optionalSize, 2);
    const size_t opt = 0x58, dirs = opt + 96, h = opt + optionalSize;
    Put(b, opt, 0x10b, 2);
    Put(b, opt + 32, 0x1000, 4);
    Put(b, opt + 36, 0x200, 4);
    Put(b, opt + 56, 0x1000 + ((raw + 0xfff) & ~0xfffu), 4);
    Put(b, opt + 60, 0x200, 4);
    Put(b, opt + 92, 16, 4);
    Put(b, dirs + 16, 0x1000, 4);
    Put(b, dirs + 20, static_cast<uint32_t>(tree.size()), 4);
    b.replace(h, 5, ".rsrc");
    Put(b, h + 8, static_cast<uint32_t>(tree.size()), 4);
    Put(b, h + 12, 0x1000, 4);
    Put(b, h + 16, raw, 4);
    Put(b, h + 20, 0x200, 4);
    std::string section = tree;
    section.resize(raw, '\0');
    return b + section;
}

// A directory of a resource tree at that offset: count numbered entries
// (1, 2, ...), each leading to target (a subdirectory's offset with the top
// bit set, else a data entry's).
inline void TreeDirectory(std::string& tree, size_t at, uint32_t count, uint32_t target)
{
    if (tree.size() < at + 16 + 8 * count)
        tree.resize(at + 16 + 8 * count, '\0');
    Put(tree, at + 12, 0, 2);
    Put(tree, at + 14, count, 2);
    for (uint32_t i = 0; i < count; ++i) {
        Put(tree, at + 16 + 8 * i, i + 1, 4);
        Put(tree, at + 20 + 8 * i, target, 4);
    }
}

// A data entry at that offset for size bytes at data (offsets in the
// section of ImageWithTree).
inline void TreeData(std::string& tree, size_t at, uint32_t data, uint32_t size)
{
    if (tree.size() < at + 16)
        tree.resize(at + 16, '\0');
    Put(tree, at, 0x1000 + data, 4);
    Put(tree, at + 4, size, 4);
}

// A tree of three levels whose directories each lead fanOut times to one
// and the same directory below, down to one datum: small as it is, walked
// whole it holds fanOut cubed resources.
inline std::string SharedTreeImage(uint32_t fanOut)
{
    const uint32_t directory = 16 + 8 * fanOut;
    std::string tree;
    TreeDirectory(tree, 0, fanOut, 0x80000000u | directory);
    TreeDirectory(tree, directory, fanOut, 0x80000000u | (2 * directory));
    TreeDirectory(tree, 2 * directory, fanOut, 3 * directory);
    TreeData(tree, 3 * directory, 3 * directory + 16, 4);
    return ImageWithTree(tree + "data");
}

// An icon file of square 32-bit images: a bitmap for each size, a PNG for
// each of png.
inline std::string IconFile(const std::vector<unsigned>& sizes, const std::vector<unsigned>& png = {})
{
    std::string head, images;
    Add(head, 0, 2);
    Add(head, 1, 2);
    Add(head, static_cast<uint32_t>(sizes.size() + png.size()), 2);
    for (size_t i = 0; i < sizes.size() + png.size(); ++i) {
        const unsigned n = i < sizes.size() ? sizes[i] : png[i - sizes.size()];
        std::string image;
        if (i < sizes.size()) {
            for (uint32_t v : {40u, n, 2 * n})
                Add(image, v, 4);
            Add(image, 1, 2);
            Add(image, 32, 2);
            image.append(24, '\0');
            image.append(n * n * 4, '\x7f');
            image.append((n + 31) / 32 * 4 * n, '\0');
        } else {
            image = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
            for (int k = 3; k >= 0; --k)
                image += static_cast<char>((n >> (8 * k)) & 0xff);
            for (int k = 3; k >= 0; --k)
                image += static_cast<char>((n >> (8 * k)) & 0xff);
            image += std::string("\x08\x06\0\0\0", 5) + "the rest of the PNG";
        }
        head += static_cast<char>(n >= 256 ? 0 : n);
        head += static_cast<char>(n >= 256 ? 0 : n);
        Add(head, 0, 2);
        Add(head, 1, 2);
        Add(head, 32, 2);
        Add(head, static_cast<uint32_t>(image.size()), 4);
        Add(head, static_cast<uint32_t>(6 + 16 * (sizes.size() + png.size()) + images.size()), 4);
        images += image;
    }
    return head + images;
}

}  // namespace testimages
