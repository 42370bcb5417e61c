/*
 * Converts between SID text, binary SIDs and self-relative security descriptors, byte by byte.
 * SidBytes makes the binary form that SecurityDescriptor takes as owner and in its entries, while
 * DescriptorOwner goes from a descriptor back to text. Numbers are stored low byte first, except
 * the six-byte authority of a SID. SidBytes and DescriptorOwner answer input they cannot read with
 * an empty result.
 */
#include "config/SecurityDescriptor.h"

#include "config/SidText.h"

namespace {

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

}  // namespace

std::vector<unsigned char> SidBytes(const std::string& text)
{
    const SidFields f = ParseSidFields(text);
    // Only the whole text: a suffix would name another account.
    if (f.count < 2 || f.revision != 1)
        return {};
    // The numbers read are written out again and compared, which refuses whatever the parser
    // skipped or normalized: "S-1-05-18" comes back as "S-1-5-18" and does not match.
    std::string again = "S-1-" + std::to_string(f.authority);
    for (int i = 0; i + 2 < f.count; ++i)
        again += "-" + std::to_string(f.sub[i]);
    if (again != text)
        return {};
    // "S-1-5-32-544" has four fields, so two sub-authorities: 01 02, 00 00 00 00 00 05, 20 00 00
    // 00, 20 02 00 00.
    std::vector<unsigned char> sid;
    sid.push_back(1);
    sid.push_back(static_cast<unsigned char>(f.count - 2));
    for (int shift = 40; shift >= 0; shift -= 8)  // the authority is big-endian
        sid.push_back(static_cast<unsigned char>((static_cast<uint64_t>(f.authority) >> shift) & 0xff));
    for (int i = 0; i + 2 < f.count; ++i)
        Put32(sid, static_cast<uint32_t>(f.sub[i]));
    return sid;
}

std::string DescriptorOwner(const std::vector<unsigned char>& d)
{
    // Reads a little-endian number without a bounds check, so the size must be tested before each
    // use.
    const auto at = [&d](size_t i, int bytes) {
        uint64_t value = 0;
        for (int k = bytes - 1; k >= 0; --k)
            value = value << 8 | d[i + static_cast<size_t>(k)];
        return value;
    };
    // Self-relative (SE_SELF_RELATIVE): the owner is an offset, not a pointer.
    if (d.size() < 20 || !(at(2, 2) & 0x8000))
        return std::string();
    const size_t owner = static_cast<size_t>(at(4, 4));
    // The owner must lie behind the 20-byte header and have room for the 8 bytes of a SID without
    // sub-authorities. Offset 0, meaning no owner, is turned away here too.
    if (owner < 20 || owner + 8 > d.size() || d[owner] != 1)
        return std::string();
    // The count comes from the data, so the length is tested again: two sub-authorities need 8 + 4
    // * 2 = 16 bytes.
    const size_t count = d[owner + 1];
    if (owner + 8 + 4 * count > d.size())
        return std::string();
    uint64_t authority = 0;  // big-endian, unlike the rest
    for (size_t k = 0; k < 6; ++k)
        authority = authority << 8 | d[owner + 2 + k];
    std::string text = "S-1-" + std::to_string(authority);
    for (size_t k = 0; k < count; ++k)
        text += "-" + std::to_string(at(owner + 8 + 4 * k, 4));
    return text;
}

std::vector<unsigned char> SecurityDescriptor(const std::vector<unsigned char>& owner,
                                              const std::vector<AllowEntry>& entries,
                                              bool protect)
{
    std::vector<unsigned char> list;
    for (const AllowEntry& e : entries) {
        list.push_back(0);  // ACCESS_ALLOWED_ACE_TYPE
        list.push_back(e.flags);
        // The entry's size: 4 bytes of header, 4 of mask, then the SID; a 16-byte SID gives 24.
        Put16(list, static_cast<unsigned>(8 + e.sid.size()));
        Put32(list, e.mask);
        list.insert(list.end(), e.sid.begin(), e.sid.end());
    }
    // The owner follows the header and the list follows the owner: a 16-byte owner puts them at 20
    // and 36, no owner at 0 and 20.
    const unsigned ownerAt = owner.empty() ? 0 : 20;
    const unsigned listAt = 20 + static_cast<unsigned>(owner.size());
    std::vector<unsigned char> out;
    out.push_back(1);  // revision
    out.push_back(0);
    // SE_DACL_PRESENT | SE_SELF_RELATIVE, and SE_DACL_PROTECTED
    Put16(out, 0x8004 | (protect ? 0x1000 : 0));
    Put32(out, ownerAt);
    Put32(out, 0);  // no group
    Put32(out, 0);  // no system list
    Put32(out, listAt);
    out.insert(out.end(), owner.begin(), owner.end());
    out.push_back(2);  // ACL_REVISION
    out.push_back(0);
    // The list's size includes its own 8-byte header. The field has 16 bits, so the total must
    // stay below 65536.
    Put16(out, static_cast<unsigned>(8 + list.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, 0);
    out.insert(out.end(), list.begin(), list.end());
    return out;
}
