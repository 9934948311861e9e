/*
 * Expands rows of run-length encoded grey pixels into plain bytes. Convert sizes the destination,
 * carries the annotations over, then decodes row by row into a scratch buffer and copies the first
 * `width` bytes out. Sg_RleDecode alternates zero and literal runs, taking their lengths from
 * ReadRunLength, which advances the same input pointer. The row offsets say where decoding starts,
 * the annotation offset where input ends.
 */
#include "BM_RLECompressedGray8Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Reads one run length; false when the input ends inside it.
bool ReadRunLength(const unsigned char*& input, const unsigned char* inputEnd, uint64_t& length)
{
    length = 0;
    while (input < inputEnd) {
        const unsigned byte = *input++;
        if (byte < 240) {
            length += byte;
            return true;
        }
        // Bytes 241, 10 give 1 x 240 + 10 = 250; a 240 adds nothing but still needs a byte after
        // it.
        length += uint64_t(byte - 240) * 240;
    }
    return false;
}

} // namespace

const unsigned char* Sg_RleDecode(
    unsigned rowLength, unsigned char* out, const unsigned char* input, const unsigned char* inputEnd)
{
    uint64_t written = 0;
    bool literal = false;
    while (written < rowLength) {
        uint64_t length = 0;
        if (!ReadRunLength(input, inputEnd, length))
            break;
        const uint64_t room = rowLength - written;
        const uint64_t count = std::min(length, room);
        if (literal) {
            const uint64_t available = uint64_t(inputEnd - input);
            const uint64_t copied = std::min(count, available);
            std::memcpy(out + written, input, copied);
            // Passes the whole run, even what was cut at the row's end: with room for 3 bytes and
            // a run of 5, 3 are copied and 5 skipped.
            input += std::min(length, available);
            if (copied < count) {
                written += copied;
                break;
            }
        } else {
            std::memset(out + written, 0, count);
        }
        written += count;
        // Flips after empty runs too: a row that begins with a literal byte opens with a zero run
        // of length 0.
        literal = !literal;
    }
    return input;
}

// The decoded length is raised to at least `width`, since Convert copies `width` bytes from a
// buffer of that length.
BM_RLECompressedGray8Bitmap::BM_RLECompressedGray8Bitmap(unsigned char* data, unsigned size, unsigned width,
    unsigned height, unsigned decodedRowLength, std::vector<uint32_t> rowOffsets, bool owner)
    : BM_Bitmap(data, size, width, height, owner)
    , m_decodedRowLength(std::max(decodedRowLength, width))
    , m_rowOffsets(std::move(rowOffsets))
{ }

BM_RLECompressedGray8Bitmap::BM_RLECompressedGray8Bitmap(const BM_RLECompressedGray8Bitmap& other)
    : BM_Bitmap(true, false)
    , m_decodedRowLength(other.m_decodedRowLength)
    , m_rowOffsets(other.m_rowOffsets)
{
    BM_Bitmap::operator=(other);
    SetAnnotationOffset(other.GetAnnotationOffset());
}

void BM_RLECompressedGray8Bitmap::Convert(
    BM_PixelMap<BM_PixelGray8>& destination, const BM_RLECompressedGray8Bitmap& source)
{
    const unsigned width = source.GetWidth();
    const unsigned height = source.GetHeight();
    destination.Reconstruct(width, height);

    BufferRef sourceRef;
    for (AnnotationData_t* record = source.AnnotationBegin(sourceRef); record != source.AnnotationEnd(sourceRef);
         record = source.AnnotationNext(record, sourceRef))
        destination.AppendAnnotation(record);

    if (width == 0 || height == 0)
        return;
    std::vector<unsigned char> row(source.m_decodedRowLength, 0);
    BufferRef destinationRef;
    destination.GetRef(destinationRef, true);
    source.GetRef(sourceRef, true);
    unsigned char* out = destination.GetBufferStart();
    const unsigned char* encoded = source.GetBufferStart();
    if (!out || !encoded)
        return;
    const unsigned encodedSize = source.GetAnnotationOffset();
    for (unsigned i = 0; i < height && i < source.m_rowOffsets.size(); ++i) {
        const uint32_t offset = source.m_rowOffsets[i];
        if (offset >= encodedSize)
            continue;
        // Decoding may stop early; without clearing, the previous row's bytes would show in the
        // tail.
        std::fill(row.begin(), row.end(), 0);
        Sg_RleDecode(unsigned(row.size()), row.data(), encoded + offset, encoded + encodedSize);
        std::memcpy(out + std::size_t(i) * destination.GetBytesPerRow(), row.data(), width);
    }
}
