// SHA-256 (FIPS 180-4), for the seal that binds a one-file program's archive
// to its starter. Portable: the starter, setup-pack and setup-check share it.
#pragma once

#include <cstddef>
#include <cstdint>

class CSha256 {
public:
    CSha256();
    void Update(const unsigned char* bytes, size_t count);
    void Final(unsigned char digest[32]);

private:
    void Block(const unsigned char* block);

    uint32_t m_state[8];
    unsigned char m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;
};
