// The resources of a Windows program read and written as plain bytes, so
// that setup-pack gives a one-file program the product's own name, version
// and icon on any build machine, before the program is signed. Portable: no
// Windows headers; setup-pack and setup-check use it, the starter does not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Resource types as the system numbers them.
const uint16_t kResourceIcon = 3;
const uint16_t kResourceData = 10;
const uint16_t kResourceIconGroup = 14;
const uint16_t kResourceVersion = 16;

// One resource: its type, its name and its language. A type or name given
// by text keeps the text (UTF-16) and a number of 0.
struct PeResource {
    uint16_t type = 0;
    std::u16string typeName;
    uint16_t id = 0;
    std::u16string name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::string data;
};

// Every resource of the image, in the order of its directory. False with the
// reason for an image that is no PE file, whose resource tree leaves its
// section, reaches a directory twice, has more than 65,536 entries, or reads
// as more bytes of data and names than the image holds; an image without
// resources reads as none.
bool ReadPeResources(const std::string& image, std::vector<PeResource>& resources,
                     std::string& error);

// How each reason for a PE image with a tree that cannot be read begins, as
// against a file that is no PE image.
extern const char kUnreadableResources[];

// Replaces the image's resources with these. Only the base relocations and
// debugging information may follow the resource section (they move behind
// it), as the linkers lay out a program, and only a symbol table may follow
// the sections: no archive, no signature yet. The PE checksum is left for
// the caller, who writes it over the whole file last.
bool WritePeResources(std::string& image, const std::vector<PeResource>& resources,
                      std::string& error);

// The data of the first resource of that type (any name, any language); null
// when there is none.
const PeResource* FindPeResource(const std::vector<PeResource>& resources, uint16_t type);
