// The encoder side of pack/Lzma.h: setup-pack's, never the starter's.
#include "pack/Lzma.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "7zVersion.h"  // the SDK's, found after the system headers (pack/CMakeLists.txt)
#include "LzmaEnc.h"

#include <cstdlib>

// The decoder's heap (pack/LzmaDecode.cpp): setup-pack links both sides.
extern ISzAlloc g_lzmaHeap;

LzmaPacked LzmaCompress(const std::string& in, size_t limit, std::string& out, uint32_t dictionary)
{
    if (limit <= kLzmaHeaderSize + 1)
        return LzmaPacked::NotSmaller;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    // A dictionary larger than the file gains nothing and costs the
    // unpacking machine memory; the encoder rounds it up to 2^n or 3*2^n.
    dictionary = dictionary < kLzmaDictionaryLimit ? dictionary : kLzmaDictionaryLimit;
    props.dictSize = static_cast<UInt32>(in.size() < dictionary ? in.size() : dictionary);
    if (props.dictSize < (1u << 12))
        props.dictSize = 1u << 12;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.algo = 1;
    props.btMode = 1;
    props.numHashBytes = 4;
    props.fb = 273;
    props.writeEndMark = 1;
    props.numThreads = 1;
    out.resize(limit - 1);  // smaller than limit, or nothing
    SizeT streamSize = out.size() - kLzmaHeaderSize, propsSize = 5;
    auto* header = reinterpret_cast<Byte*>(&out[0]);
    const SRes res = LzmaEncode(header + kLzmaHeaderSize, &streamSize,
                                reinterpret_cast<const Byte*>(in.data()), in.size(), &props,
                                header + 4, &propsSize, 1, nullptr, &g_lzmaHeap, &g_lzmaHeap);
    if (res == SZ_ERROR_OUTPUT_EOF)
        return LzmaPacked::NotSmaller;
    if (res != SZ_OK || propsSize != 5)
        return LzmaPacked::Failed;
    header[0] = MY_VER_MAJOR;
    header[1] = MY_VER_MINOR;
    header[2] = 5;
    header[3] = 0;
    out.resize(kLzmaHeaderSize + streamSize);
    return LzmaPacked::Smaller;
}
