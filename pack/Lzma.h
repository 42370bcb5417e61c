// LZMA entries of the one-file archive, as the ZIP format defines them
// (method 14): the data begins with a header (the SDK's version, the size
// of the properties, the five property bytes), then the raw stream, which
// ends with an end marker when general-purpose bit 1 is set.
//
// The codec is the LZMA SDK's C code from where Debian's lzma-dev installs
// it. Its headers bring <windows.h> on Windows for one typedef, so they stay
// in the two files behind this header: the reader and the writer remain
// plain code over bytes, and the starter links only the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

const size_t kLzmaHeaderSize = 9;
// The largest dictionary the reader accepts, and so the most memory an entry
// needs to unpack (plus at most 28 KB of model): old machines have little.
const uint32_t kLzmaDictionaryLimit = 16u << 20;
// The most literal context and position bits (lc + lp) the reader accepts.
// The decoder's model is 1846 + (768 << (lc + lp)) 16-bit probabilities:
// 28 KB at 4, but 6 MB at the 12 the format allows. setup-pack writes lc 3,
// lp 0 (16 KB).
const unsigned kLzmaLiteralBitsLimit = 4;

enum class LzmaHeader { Good, Bad, TooLarge, ModelTooLarge };

// Bad: properties of another size or out of range; TooLarge: a dictionary
// over the limit; ModelTooLarge: lc + lp over theirs.
LzmaHeader CheckLzmaHeader(const unsigned char* header);

// Pulls the raw stream a piece at a time (0: no more) and pushes what it
// decodes (nonzero: stop), as inflateBack does.
typedef unsigned (*LzmaInput)(void* context, const unsigned char** bytes);
typedef int (*LzmaOutput)(void* context, unsigned char* bytes, unsigned count);

enum class LzmaResult { Ok, Damaged, Stopped };

// Decodes the stream after header into exactly size bytes. Ok only when its
// end marker follows them and the piece that holds the marker holds nothing
// after it (the caller checks that no piece is left).
LzmaResult LzmaDecode(const unsigned char* header, uint32_t size, LzmaInput in, LzmaOutput out,
                      void* context);

enum class LzmaPacked { Smaller, NotSmaller, Failed };

// The data of an LZMA entry for in (header and stream with its end marker),
// at the strongest setting with a dictionary the size of the input (at most
// the given// dictionary, at most 16 MB). NotSmaller when it would not be below limit
// bytes; Failed when the encoder fails (memory).
LzmaPacked LzmaCompress(const std::string& in, size_t limit, std::string& out,
                        uint32_t dictionary = kLzmaDictionaryLimit);
