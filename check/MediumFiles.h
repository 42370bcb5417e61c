// A medium folder as the checker sees it: folder listings and file contents,
// addressed by paths relative to the medium in Windows form ("" is the medium
// itself, parts joined by "\"). The checker does the matching itself, with
// the rules of the target, so the same answers come from any file system.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct MediumEntry {
    std::string name;
    bool folder = false;
};

class IMediumFiles {
public:
    virtual ~IMediumFiles() = default;
    // The entries of a folder, without "." and "..". False when it is no
    // folder or cannot be listed.
    virtual bool List(const std::string& folder, std::vector<MediumEntry>& entries) = 0;
    // The bytes of a file. False when it cannot be read.
    virtual bool Read(const std::string& file, std::string& bytes) = 0;
    // A one-file program: its archive's entry names as stored (parts joined
    // by '/', a folder's ending in '/') and what the starter would refuse as
    // damaged ("" for nothing; then nothing can be listed or read). False
    // for a folder.
    virtual bool Packed(std::vector<std::string>& names, std::string& damage)
    {
        (void)names;
        (void)damage;
        return false;
    }
    // A one-file program's setup program when setup-pack named another than
    // setup.exe (--exe); "" otherwise.
    virtual std::string PackedSetupName() { return std::string(); }
};

// The folder dir of this system's file system. Null when it is no folder.
std::unique_ptr<IMediumFiles> OpenMediumFolder(const std::string& dir);
