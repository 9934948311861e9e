// Reads arbitrary bytes as an SWF movie, from memory and from a file, plain
// or compressed. A movie that reads is written again and must read back with
// the same header values and frame count. A crash, a hang, an exception out
// of the reading operations or an allocation the input does not justify is a
// finding.
#include "flaCharacterInfoIterator.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaMovie.h"
#include "flaTextGeometry.h"

#include "PL_FilePath.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void fuzzSwfCheckRoundTrip(flaMovie& movie)
{
    flaDump dump(550, nullptr);
    if (!movie.DumpMovieToBuffer(dump))
        std::abort();
    const auto& bytes = dump.GetData();
    // A stage of a pixel or two without frames is too short a file to read.
    if (bytes.size() <= 20)
        return;
    flaMovie again;
    if (!again.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), nullptr))
        std::abort();
    int width = 0, height = 0, width2 = 0, height2 = 0;
    movie.GetFrameSize(width, height);
    again.GetFrameSize(width2, height2);
    // The writer's rectangle holds up to 2^30 twips.
    const bool representable = width < (1 << 30) / 20 && height < (1 << 30) / 20;
    if (again.GetFrameRate() != movie.GetFrameRate() || (representable && (width2 != width || height2 != height))
        || again.GetFrameCount() != std::min(movie.GetFrameCount(), 65535))
        std::abort();
}

// The import's walk of every frame, through the sprites it shows.
void fuzzSwfWalkFrames(const flaMovie& movie)
{
    for (int f = 0; f < movie.GetFrameCount(); ++f) {
        const flaFrame* frame = movie.GetFrame(f);
        int visits = 0;
        for (flaCharacterInfoIterator it(frame->CharacterBeginIter()); !it.End(); it.Next()) {
            flaCharacterInfoIterator::Holder<flaMatrix> matrix;
            it.GetMatrix(matrix);
            flaCharacterInfoIterator::Holder<flaColorXForm> transform;
            it.GetColorTransform(transform);
            if (++visits > flaCharacterInfoIterator::kMaxSteps)
                std::abort();
        }
        std::vector<const flaSoundInfo*> sounds;
        frame->GetAllSoundEvent(sounds);
    }
    // The streams handed to the JPEG decoder lie inside what the bitmap holds.
    for (const auto& bitmap : movie.GetJPEGs()) {
        flaBitsJpegBase::JPEGData data;
        bitmap->InitJpegData(data);
        const uint64_t held = uint64_t(bitmap->GetDataLength()) + uint64_t(movie.JPEGCopyTableSize());
        if (data.size > held || data.alphaSize > bitmap->GetDataLength()
            || (data.alpha && data.alpha + data.alphaSize > bitmap->GetData() + bitmap->GetDataLength()))
            std::abort();
    }
    // Every shape and text is parsed, written again and dropped, as the
    // import does.
    for (const auto& character : movie.GetCharacters()) {
        if (auto* text = dynamic_cast<flaTextGeometry*>(character.get())) {
            text->BuildBloated(movie);
            flaDump dump(550, nullptr);
            text->DumpCharacterInFile(dump);
        }
        if (auto* shape = dynamic_cast<flaGeometry*>(character.get())) {
            shape->BuildBloated();
            flaDump dump(550, nullptr);
            shape->DumpCharacterInFile(dump);
            shape->DestroyBloated();
        }
    }
}

std::filesystem::path fuzzSwfFilePath()
{
    return std::filesystem::temp_directory_path() / ("fuzz_swf_movie_" + std::to_string(getpid()) + ".swf");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    flaMovie fromBuffer;
    const bool readBuffer = fromBuffer.ReadMovieFromBuffer(data, int(size), nullptr);
    if (readBuffer) {
        fromBuffer.buildBloatedFonts();
        fuzzSwfWalkFrames(fromBuffer);
        fuzzSwfCheckRoundTrip(fromBuffer);
    }

    const std::filesystem::path path = fuzzSwfFilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    flaMovie fromFile;
    const bool readFile = fromFile.ReadMovieFromFile(PL_FileSpec(UT_String(path.string().c_str())), nullptr);
    std::filesystem::remove(path);
    // The file and the buffer are read alike.
    if (readFile != readBuffer || fromFile.GetFrameCount() != fromBuffer.GetFrameCount()
        || fromFile.GetUnsupported().GetUnsupportedElementCount()
            != fromBuffer.GetUnsupported().GetUnsupportedElementCount())
        std::abort();
    return 0;
}
