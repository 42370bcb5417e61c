// Security descriptors built as bytes, without the system's help: the calls
// that would build them are missing before Windows 2000, and the bytes are
// the same everywhere. Portable: no Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A security identifier in its binary form; empty when the text is no SID.
std::vector<unsigned char> SidBytes(const std::string& text);

// The owner of a self-relative security descriptor (as the system hands one
// out) in text form ("S-1-5-32-544"); empty when it names none or the bytes
// do not hold one.
std::string DescriptorOwner(const std::vector<unsigned char>& descriptor);

// One allowing entry of an access list.
struct AllowEntry {
    std::vector<unsigned char> sid;
    uint32_t mask;   // FILE_ALL_ACCESS, ...
    uint8_t flags;   // OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE for a folder's heirs
};

// A self-relative descriptor with the owner (none when empty) and an access
// list of the entries in their order; protect keeps inherited entries out.
std::vector<unsigned char> SecurityDescriptor(const std::vector<unsigned char>& owner,
                                              const std::vector<AllowEntry>& entries,
                                              bool protect);

const uint32_t kFileAllAccess = 0x1F01FF;
const uint8_t kInheritToAll = 3;  // OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE
