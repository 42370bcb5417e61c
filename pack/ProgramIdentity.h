// The product's face on a one-file program: the name, version, maker and
// icon that Explorer, the elevation prompt and the list of programs show.
// setup-pack writes them into the packed program's resources (the starter
// carries none of them); setup-check validates them where the medium's
// [Pack] section gives them. Portable.
#pragma once

#include "pack/PeResources.h"

#include <string>
#include <vector>

struct ProgramIdentity {
    // Texts as given: UTF-8, or a single-byte text in code page 1252 where
    // the bytes are no UTF-8. Empty: not given.
    std::string productName, company, productVersion, fileDescription, copyright;
    std::string icon;          // the .ico file's bytes; empty: not given
    std::string originalName;  // the packed program's file name
    // The starter's texts in the medium's languages (pack/StarterTexts.h);
    // empty: none.
    std::string starterTexts;
};

// The keys of the medium's [Pack] section, in the order of the fields above
// and the command line's options (--product-name, ...).
extern const char kPackSection[];
struct IdentityKey {
    const char* key;     // in [Pack]
    const char* option;  // setup-pack's option
    std::string ProgramIdentity::*field;
};
const std::vector<IdentityKey>& IdentityKeys();
extern const char kPackIconKey[];  // "Icon": a file of the medium

// A text of the medium as UTF-8: as it stands where its bytes are UTF-8,
// else read in code page 1252.
std::string TextAsUtf8(const std::string& text);

// "" for a version of one to four numbers from 0 to 65535 joined by dots
// ("2.1", "17.0.11.9"), else what is wrong with it.
std::string VersionProblem(const std::string& version);
// "" for a text a version resource can show, else what is wrong with it.
std::string IdentityTextProblem(const std::string& text);

// One image of an icon file.
struct IconImage {
    unsigned width = 0, height = 0;  // in pixels, from the image itself
    unsigned colors = 0, planes = 0, bitCount = 0;
    std::string bytes;               // a device-independent bitmap or a PNG
};

// The images of an .ico file. False with the reason for a file that is no
// icon, an image outside the file, or one outside 16 to 256 pixels. notes
// gets what a good icon should have but this one lacks (a 16 or a 32 pixel
// image, which the system draws from without scaling).
bool ReadIconFile(const std::string& ico, std::vector<IconImage>& images, std::string& error,
                  std::vector<std::string>* notes = nullptr);

// The first icon group of a program's resources as the bytes of an .ico
// file; empty when it has none, lacks an icon it names, or names icons over
// and over to more bytes than the resources hold.
std::string IconFileOfProgram(const std::vector<PeResource>& resources);

// Version strings read back from a version resource: the fixed numbers and
// the strings of its first string table. False for data that is no version
// resource.
struct VersionInfo {
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    std::vector<std::pair<std::string, std::string>> strings;  // UTF-8

    const std::string* Find(const std::string& name) const;
};
bool ReadVersionResource(const std::string& data, VersionInfo& info);

// The starter's image with the product's version resource (and icon, when
// one is given) in place of its own. Without a product version the file
// version stays the starter's own. A program without resources (or no PE
// image at all) is left as it is when nothing of the product is given. False with the reason.
bool ApplyIdentity(std::string& image, const ProgramIdentity& identity, std::string& error);
