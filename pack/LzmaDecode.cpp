// The decoder side of pack/Lzma.h: linked into the starter.
#include "pack/Lzma.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "LzmaDec.h"  // the SDK's, found after the system headers (pack/CMakeLists.txt)

#include <cstdlib>

namespace {

void* Allocate(void*, size_t size)
{
    return std::malloc(size);
}

void Release(void*, void* address)
{
    std::free(address);
}

}  // namespace

// The C heap for the SDK, the encoder's too (pack/LzmaEncode.cpp).
ISzAlloc g_lzmaHeap = {Allocate, Release};

namespace {

// Output is handed on in pieces of at most this, whatever the dictionary,
// so that writing and the progress window move evenly.
const SizeT kOutputPiece = 1 << 20;

}  // namespace

LzmaHeader CheckLzmaHeader(const unsigned char* header)
{
    CLzmaProps props;
    if (header[2] != LZMA_PROPS_SIZE || header[3] != 0 ||
        LzmaProps_Decode(&props, header + 4, LZMA_PROPS_SIZE) != SZ_OK)
        return LzmaHeader::Bad;
    if (props.dicSize > kLzmaDictionaryLimit)
        return LzmaHeader::TooLarge;
    return props.lc + props.lp > kLzmaLiteralBitsLimit ? LzmaHeader::ModelTooLarge : LzmaHeader::Good;
}

LzmaResult LzmaDecode(const unsigned char* header, uint32_t size, LzmaInput in, LzmaOutput out,
                      void* context)
{
    if (CheckLzmaHeader(header) != LzmaHeader::Good)
        return LzmaResult::Damaged;
    CLzmaDec dec;
    LzmaDec_Construct(&dec);
    if (LzmaDec_Allocate(&dec, header + 4, LZMA_PROPS_SIZE, &g_lzmaHeap) != SZ_OK)
        return LzmaResult::Damaged;
    LzmaDec_Init(&dec);
    LzmaResult result = LzmaResult::Damaged;
    const unsigned char* next = nullptr;
    SizeT available = 0;
    uint32_t left = size;
    for (;;) {
        if (available == 0)
            available = in(context, &next);
        // The dictionary is the output buffer: it wraps when full.
        if (dec.dicPos == dec.dicBufSize)
            dec.dicPos = 0;
        const SizeT start = dec.dicPos;
        SizeT limit = dec.dicBufSize - start < kOutputPiece ? dec.dicBufSize : start + kOutputPiece;
        const bool last = limit - start >= left;
        if (last)
            limit = start + left;
        SizeT taken = available;
        ELzmaStatus status;
        const SRes res = LzmaDec_DecodeToDic(&dec, limit, next, &taken,
                                             last ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
        next += taken;
        available -= taken;
        const SizeT produced = dec.dicPos - start;
        left -= static_cast<uint32_t>(produced);
        if (produced && out(context, dec.dic + start, static_cast<unsigned>(produced)) != 0) {
            result = LzmaResult::Stopped;
            break;
        }
        if (res != SZ_OK)
            break;
        // Whole only when the stream ends where the entry does, with nothing
        // after it in this piece.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
            if (left == 0 && available == 0)
                result = LzmaResult::Ok;
            break;
        }
        // The stream ends early: it wants more than the entry holds.
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT && available == 0 && taken == 0)
            break;
        // At the end of the output, and no end marker follows.
        if (last && left == 0 && status != LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
    }
    LzmaDec_Free(&dec, &g_lzmaHeap);
    return result;
}
