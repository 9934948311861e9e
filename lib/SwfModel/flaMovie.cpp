/*
 * Holds a whole SWF movie in memory, and both writes it out as a tag stream and rebuilds it from
 * one. Reading checks the header, creates the frames, then walks the tags: definitions go into the
 * movie's lists, placement tags edit a running display list, and each ShowFrame puts that list
 * into the current frame. A last pass then rebases the matrices on the stage centre. Writing emits
 * the shared resources first and the frames after them. Characters, sounds and fonts are looked up
 * by id, and the movie owns what is added to it.
 */
#include "flaMovie.h"

#include "flaBuffer.h"
#include "flaDisplayList.h"
#include "flaDump.h"
#include "flaFrame.h"
#include "flaGeometry.h"
#include "flaRead.h"
#include "flaSprite.h"
#include "flaTextGeometry.h"

#include "PL_FilePath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

flaMovie::Progress::~Progress() = default;

flaMovie::flaMovie()
    : m_displayList(std::make_unique<flaDisplayList>())
{ }

flaMovie::~flaMovie() = default;

void flaMovie::SetFrameRate(int rate)
{
    // A rate outside 1 to 100 leaves the current one in place, which also covers odd rates read
    // from a file header.
    if (rate >= 1 && rate <= 100)
        m_frameRate = rate;
}

void flaMovie::SetFrameSize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    // Frames take the width and aspect ratio when they are created, so set the size before
    // creating frames; existing ones are not touched here.
    m_frameWidth = width;
    m_frameHeight = height;
    m_aspectRatio = double(width) / double(height);
}

void flaMovie::GetFrameSize(int& width, int& height) const
{
    width = m_frameWidth;
    height = m_frameHeight;
}

int flaMovie::AddNewCharacter(flaCharacter* character)
{
    // Text needs the movie, so it gets the pointer here; the tag reader, which fills the list
    // directly, makes the same call itself. The movie owns the character from the next line on.
    if (auto* text = dynamic_cast<flaTextGeometry*>(character))
        text->setMovie(this);
    m_characters.emplace_back(character);
    return character->GetId();
}

flaFont* flaMovie::getFont(const fontInfo& info)
{
    // The map lookup inserts an empty slot for a new description, and the slot is filled at once.
    // Repeated requests with an equal description therefore share one font and one id.
    auto& font = m_fonts[info];
    if (!font)
        font = std::make_unique<flaFont>(GetNewCharacterId(), info);
    return font.get();
}

const flaFont* flaMovie::getFont(int id) const
{
    for (const auto& entry : m_fonts)
        if (entry.second->getId() == id)
            return entry.second.get();
    return nullptr;
}

const flaFont* flaMovie::getBloatedFont(int id) const
{
    for (const auto& font : m_bloatedFonts)
        if (font->getId() == id)
            return font.get();
    return nullptr;
}

void flaMovie::AddImportFont(ImportFont* font, int tagCode)
{
    if (!font)
        return;
    // Ownership is taken before the tag code is examined, so a font with an unknown code is freed
    // on return. The slot chosen here decides which concrete type buildBloatedFonts casts to, so
    // the code must match the object's real class.
    std::unique_ptr<ImportFont> owned(font);
    switch (tagCode) {
    case 10:
        m_pendingFonts[0].push_back(std::move(owned));
        break;
    case 48:
        m_pendingFonts[1].push_back(std::move(owned));
        break;
    case 13:
        m_pendingFonts[2].push_back(std::move(owned));
        break;
    case 62:
        m_pendingFonts[3].push_back(std::move(owned));
        break;
    default:
        std::fputs("Invalid SWF font tag code\n", stderr);
        break;
    }
}

void flaMovie::buildBloatedFonts()
{
    // Glyph fonts are built first because the info records that follow are matched to them by id.
    // An info record may thus precede its font in the file and still find it. The casts rely on
    // AddImportFont having sorted the lists by tag code.
    for (auto& pending : m_pendingFonts[0])
        m_bloatedFonts.emplace_back(static_cast<ImportDefineFont&>(*pending).buildBloated());
    for (auto& pending : m_pendingFonts[1])
        m_bloatedFonts.emplace_back(static_cast<ImportDefineFont2&>(*pending).buildBloated());
    const auto apply = [this](std::vector<std::unique_ptr<ImportFont>>& list, const char* tag) {
        for (auto& pending : list) {
            auto& info = static_cast<ImportDefineFontInfo&>(*pending);
            flaFont* target = nullptr;
            for (auto& font : m_bloatedFonts)
                if (font->getId() == info.getId()) {
                    target = font.get();
                    break;
                }
            if (target)
                info.buildBloated(*target);
            else
                std::fprintf(
                    stderr, "Cannot match %s (font id %d) to any previously defined font\n", tag, info.getId());
        }
    };
    apply(m_pendingFonts[2], "DefineFontInfo");
    apply(m_pendingFonts[3], "DefineFontInfo2");
    // Emptying the lists keeps a second call from building the same fonts again.
    for (auto& list : m_pendingFonts)
        list.clear();
}

flaCharacter* flaMovie::GetCharacter(int id) const
{
    // Ids below zero stand for no character, as when a placement tag carries no id. If two
    // characters share an id, the one added first is found.
    if (id < 0)
        return nullptr;
    for (const auto& character : m_characters)
        if (character->GetId() == id)
            return character.get();
    return nullptr;
}

int flaMovie::AddSound(flaSound* sound)
{
    // The check compares pointers, not ids or contents: adding the same object twice would give it
    // two owners. An id of -1 means not yet numbered, and a number is drawn before the sound is
    // stored.
    if (!SoundAlreadyInsert(sound)) {
        if (sound->GetId() == -1)
            sound->SetId(GetNewCharacterId());
        m_sounds.emplace_back(sound);
    }
    return sound->GetId();
}

bool flaMovie::SoundAlreadyInsert(const flaSound* sound) const
{
    return std::any_of(m_sounds.begin(), m_sounds.end(), [sound](const auto& s) { return s.get() == sound; });
}

flaSound* flaMovie::GetSound(int id) const
{
    if (id < 0)
        return nullptr;
    for (const auto& sound : m_sounds)
        if (sound->GetId() == id)
            return sound.get();
    return nullptr;
}

void flaMovie::AddJPEG(flaBitsJpegBase* bitmap)
{
    // Unlike AddSound there is no check for a repeated pointer, so hand each bitmap over once.
    if (bitmap->GetId() == -1)
        bitmap->SetId(GetNewCharacterId());
    m_jpegs.emplace_back(bitmap);
}

int flaMovie::JPEGCopyTableSize() const
{
    // The last two bytes are left out: a JPEG stream closes with a two-byte end-of-image marker,
    // which must go if image data is to follow the tables. Tables of 574 bytes give 572; fewer
    // than two bytes give 0.
    return m_jpegTablesLength >= 2 ? int(m_jpegTablesLength - 2) : 0;
}

void flaMovie::JPEGCopyTable(unsigned char* dst) const
{
    // The caller provides at least JPEGCopyTableSize() bytes; with nothing to copy, dst is left
    // alone.
    if (const int n = JPEGCopyTableSize())
        std::memcpy(dst, m_jpegTables.get(), std::size_t(n));
}

void flaMovie::SetJPEGTables(const unsigned char* bytes, uint32_t length)
{
    // The bytes are copied, so the source buffer need not outlive the call. It must not be the
    // table already held, which is freed first. A length of 0 leaves a null table, and the writer
    // then omits the tag.
    m_jpegTables.reset(length ? new unsigned char[length] : nullptr);
    if (length)
        std::memcpy(m_jpegTables.get(), bytes, length);
    m_jpegTablesLength = length;
}

flaUnsupported& flaMovie::GetUnsupported()
{
    return m_unsupported;
}

void flaMovie::AddToUnsupportedList(flaUnsupported::UnsupportedElement element)
{
    GetUnsupported().AddUnsupportedElement(element);
}

void flaMovie::CreateFrames(int count)
{
    for (int i = 0; i < count; ++i)
        m_frames.push_back(std::make_unique<flaFrame>(m_frameWidth, m_aspectRatio));
}

void flaMovie::CreateFrameUpTo(int count)
{
    // When enough frames exist the difference is zero or negative and the loop in CreateFrames
    // does not run, so this never shortens the movie.
    CreateFrames(count - GetFrameCount());
}

flaFrame* flaMovie::GetFrame(int index)
{
    return index >= 0 && index < GetFrameCount() ? m_frames[std::size_t(index)].get() : nullptr;
}

const flaFrame* flaMovie::GetFrame(int index) const
{
    return index >= 0 && index < GetFrameCount() ? m_frames[std::size_t(index)].get() : nullptr;
}

bool flaMovie::PlaceSoundInFrame(const flaSoundInfo& sound, int index)
{
    CreateFrameUpTo(index + 1);
    if (flaFrame* frame = GetFrame(index))
        frame->PlaceSoundInFrame(sound);
    return true;
}

void flaMovie::AssociateCharacterMatrices(flaCharacterMatrices& map, int level)
{
    for (const auto& frame : m_frames)
        frame->AssociateCharacterMatrices(map, level);
}

int flaMovie::ReserveFramesRead(int declared, uint32_t bytesLeft)
{
    // Caps the frames created on behalf of a file. A ShowFrame tag takes at least two bytes, so
    // the remaining data bounds the count, and the running allowance bounds the total over
    // repeated calls. With 1000 declared, 300 bytes left and an ample allowance, the result is
    // 150. A negative declaration counts as 0.
    const auto count = int32_t(std::min({uint32_t(std::max(declared, 0)), bytesLeft / 2, uint32_t(m_framesReadLeft)}));
    m_framesReadLeft -= count;
    return count;
}

// ---------------------------------------------------------------- writing

bool flaMovie::DumpMovieToBuffer(flaDump& dump)
{
    dump.DataU8('F');
    dump.DataU8('W');
    dump.DataU8('S');
    dump.DataU8(4);
    // This length is provisional; the real one replaces it at offset 4 once everything has been
    // written.
    dump.DataU32(2500);

    // The clamp keeps the value within 30 bits, so with the sign bit the width is at most 31, the
    // largest number the 5-bit size field can hold. A stage 550 wide is 11000 twips, which needs
    // 14 bits and so 15 with the sign.
    const int64_t widthTwips = std::min<int64_t>(int64_t(m_frameWidth) * 20, 0x3FFFFFFF);
    const int64_t heightTwips = std::min<int64_t>(int64_t(m_frameHeight) * 20, 0x3FFFFFFF);
    const int bits = flaDump::GetBitNumber(int(std::max(widthTwips, heightTwips))) + 1;
    dump.Bits(uint32_t(bits), 5);
    dump.Bits(0, bits);
    dump.Bits(uint32_t(widthTwips), bits);
    dump.Bits(0, bits);
    dump.Bits(uint32_t(heightTwips), bits);
    dump.PadLastByte();
    // The rate is 8.8 fixed point, so 12 frames per second is stored as 0x0C00.
    dump.DataU16(uint16_t(m_frameRate << 8));
    dump.DataU16(uint16_t(GetFrameCount()));

    if (m_jpegTables) {
        // A tag header is the code shifted left by six plus a length field: 8 * 64 + 63 = 0x023F.
        // The 63 announces that a 32-bit length follows.
        dump.DataU16(0x023F);
        dump.DataU32(m_jpegTablesLength);
        dump.ChunkDump(m_jpegTables.get(), m_jpegTablesLength);
    }
    for (const auto& bitmap : m_jpegs)
        bitmap->DumpInFile(dump);
    for (const auto& bitmap : m_lossless)
        bitmap->DumpInFile(dump);
    for (const auto& bitmap : m_lossless2)
        bitmap->DumpInFile(dump);
    for (const auto& entry : m_fonts)
        entry.second->DumpCharacterInFile(dump);
    // The stream header has to come before the sound blocks that WriteFrames emits.
    m_streamedExport.DumpHeader(dump);

    WriteFrames(dump, true);

    if (m_exportPalette)
        m_zxData.Dump(dump);
    // The zero word is the End tag. It is written before the position is taken, so the stored
    // length includes it.
    dump.DataU16(0);
    dump.FixU32(4, uint32_t(dump.GetCurrentPosition()));
    return true;
}

void flaMovie::WriteFrames(flaDump& dump, bool root) const
{
    // Each frame is given the one before it, so it can be written relative to what is already on
    // stage; the first gets null.
    const flaFrame* previous = nullptr;
    for (const auto& frame : m_frames) {
        // Within a frame the streamed block comes first, then each event sound's definition ahead
        // of the start record that refers to it, and finally the frame itself. A start whose sound
        // is not in the movie is still written, without a definition.
        if (m_streamedExport.IsActive() && frame->GetStreamedSound())
            m_streamedExport.DumpBlock(dump, *frame->GetStreamedSound());
        for (unsigned i = 0; i < frame->GetSoundCount(); ++i) {
            const flaSoundInfo* start = frame->GetSound(i);
            if (flaSound* sound = GetSound(start->GetSoundId()))
                sound->DumpSoundInFile(dump);
            start->DumpSoundStartInFile(dump);
        }
        frame->DumpFrameInFile(dump, previous, root);
        previous = frame.get();
    }
}

bool flaMovie::DumpMovieToFile(const PL_FileSpec& file, flaDump& dump, bool& compress)
{
    if (!DumpMovieToBuffer(dump))
        return false;
    return dump.WriteFileOnDisk(file, compress);
}

// ---------------------------------------------------------------- reading

namespace {

// Tags the program cannot bring into a scene, and the category each notes.
struct flaMovieUnsupportedTag
{
    int code;
    flaUnsupported::UnsupportedElement element;
};

// ParseTags scans this table for codes that have no case of their own, so an entry for a code with
// its own case would have no effect. Several codes may share a category, as 7, 17, 23 and 34 do.
constexpr flaMovieUnsupportedTag flaMovieUnsupportedTags[] = {
    {33, flaUnsupported::eText},
    {37, flaUnsupported::eText},
    {46, flaUnsupported::eMorphShape},
    {12, flaUnsupported::eAction},
    {7, flaUnsupported::eButton},
    {17, flaUnsupported::eButton},
    {23, flaUnsupported::eButton},
    {34, flaUnsupported::eButton},
    {40, flaUnsupported::eTag40},
    {43, flaUnsupported::eFrameLabel},
    {3, flaUnsupported::eFreeCharacter},
    {56, flaUnsupported::eExportAssets},
    {57, flaUnsupported::eImportAssets},
    {58, flaUnsupported::eEnableDebugger},
    {59, flaUnsupported::eDoInitAction},
    {60, flaUnsupported::eDefineVideoStream},
    {61, flaUnsupported::eVideoFrame},
    {64, flaUnsupported::eEnableDebugger2},
    {65, flaUnsupported::eScriptLimits},
    {66, flaUnsupported::eSetTabIndex},
    {69, flaUnsupported::eFileAttributes},
    {70, flaUnsupported::ePlaceObject3},
    {71, flaUnsupported::eImportAssets2},
    {73, flaUnsupported::eDefineFontAlignZones},
    {74, flaUnsupported::eCSMTextSettings},
    {75, flaUnsupported::eDefineFont3},
    {77, flaUnsupported::eMetadata},
    {78, flaUnsupported::eDefineScalingGrid},
    {83, flaUnsupported::eDefineShape4},
    {84, flaUnsupported::eDefineMorphShape2},
};

uint32_t flaMovieLoad32(const unsigned char* p)
{
    // The bytes are little-endian and assembled one by one, so neither alignment nor the host's
    // byte order matters: 2C 01 00 00 gives 300.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool flaMovie::ReadMovieFromBuffer(const unsigned char* data, int length, Progress* progress)
{
    if (!data || length < 0)
        return false;
    std::unique_ptr<flaRead> reader;
    try {
        // Building the reader can already throw, for instance on bad compressed data, so it is
        // guarded here separately; ReadMovie guards the parsing that follows.
        reader = std::make_unique<flaRead>(length, data);
    } catch (const flaRead::dekompressError&) {
        std::fprintf(stderr, "Compressed SWF could not be decompressed\n");
        return false;
    } catch (...) {
        std::fprintf(stderr, "Some error while importing SWF\n");
        return false;
    }
    return ReadMovie(*reader, progress);
}

bool flaMovie::ReadMovieFromFile(const PL_FileSpec& file, Progress* progress)
{
    std::ifstream in;
    file.get_fstream(in, std::ios::in | std::ios::binary);
    if (!in.good())
        return false;
    std::unique_ptr<flaRead> reader;
    try {
        reader = std::make_unique<flaRead>(in);
    } catch (const flaRead::dekompressError&) {
        std::fprintf(stderr, "Compressed SWF could not be decompressed\n");
        return false;
    } catch (...) {
        std::fprintf(stderr, "Some error while importing SWF\n");
        return false;
    }
    return ReadMovie(*reader, progress);
}

bool flaMovie::ReadMovie(flaRead& reader, Progress* progress)
{
    try {
        return ReadGuarded(&reader, progress);
    } catch (const flaRead::dekompressError&) {
        std::fprintf(stderr, "Compressed SWF could not be decompressed\n");
    } catch (...) {
        std::fprintf(stderr, "Some error while importing SWF\n");
    }
    return false;
}

bool flaMovie::ReadGuarded(flaRead* reader, Progress* progress)
{
    unsigned char header[8];
    reader->GetHeader(header);
    if (std::memcmp(header, "FWS", 3) != 0) {
        std::printf("ERROR: Illegal Header - not a Shockwave Flash File\n");
        return false;
    }
    // Bytes 4 to 7 hold the length the file declares; this test looks at that figure, not at how
    // much data was supplied.
    if (flaMovieLoad32(header + 4) <= 20) {
        std::printf("ERROR: file size is too short\n");
        return false;
    }
    SRECT frame;
    reader->GetRect(&frame);
    const uint16_t rate = reader->GetWord();
    const uint16_t frameCount = reader->GetWord();
    // The high byte of the 8.8 rate is the whole number of frames per second; the fraction is
    // dropped.
    SetFrameRate(rate >> 8);

    const int64_t widthTwips = int64_t(frame.xmax) - frame.xmin;
    const int64_t heightTwips = int64_t(frame.ymax) - frame.ymin;
    const int64_t width = widthTwips / 20;
    const int64_t height = heightTwips / 20;
    // A rectangle of less than one whole pixel either way leaves both dimensions at their former
    // values, so the coordinate scale below never divides by a zero width taken from the file.
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
        m_frameWidth = int32_t(width);
        m_frameHeight = int32_t(height);
    }
    // A flat or inverted rectangle has no ratio; the default stays.
    if (widthTwips > 0 && heightTwips > 0)
        m_aspectRatio = double(widthTwips) / double(heightTwips);

    // The order matters from here: the frames need the size and ratio set above, and the scale has
    // to be in place before the tags are parsed. With a width of 550 the scale is 1/11000, so 5500
    // twips becomes 0.5 stage widths.
    CreateFrames(ReserveFramesRead(frameCount, reader->GetDataLength() - reader->GetPosition()));
    reader->SetCoordinateScale(1.0f / (float(m_frameWidth) * 20.0f));

    ParseTags(*reader, progress);
    // Placements must be complete before this step, since it decides by looking at every use of a
    // character across the frames.
    PreProsessStaticCharacters();
    return true;
}

bool flaMovie::ParseTags(flaRead& reader, Progress* progress)
{
    const uint32_t length = reader.GetDataLength();
    while (reader.GetPosition() < length) {
        // Progress is reported before each tag, and a false answer from Step ends the parse early
        // with false.
        if (progress) {
            const float fraction = std::min(1.0f, float(reader.GetPosition()) / float(length));
            if (!progress->Step(fraction))
                return false;
        }
        const int code = reader.GetTag();
        // The end is noted before the body is read, so that the position can be set to it
        // afterwards however much of the body the handler consumed. Unknown tags are skipped the
        // same way.
        const uint32_t end = reader.GetTagEnd();
        switch (code) {
        case 0:
            return true;
        case 1:
            ReadShowFrame();
            break;
        case 6:
        case 21:
        case 35: {
            std::unique_ptr<flaBitsJpegBase> bitmap;
            // Tag 6 holds a JPEG without its tables, which tag 8 supplies for the whole movie, so
            // that class is given the movie; tags 21 and 35 get no such link.
            if (code == 6)
                bitmap = std::make_unique<flaBitsJpeg>(*this);
            else if (code == 21)
                bitmap = std::make_unique<flaBitsJpeg2>();
            else
                bitmap = std::make_unique<flaBitsJpeg3>();
            bitmap->ReadFromFile(reader);
            m_jpegs.push_back(std::move(bitmap));
            break;
        }
        case 20: {
            auto bitmap = std::make_unique<flaBitsLossless>();
            bitmap->ReadFromFile(reader);
            m_lossless.push_back(std::move(bitmap));
            break;
        }
        case 36: {
            auto bitmap = std::make_unique<flaBitsLossless2>();
            bitmap->ReadFromFile(reader);
            m_lossless2.push_back(std::move(bitmap));
            break;
        }
        case 8: {
            const uint32_t n = reader.GetRestOfTagLength();
            // GetData is the start of the buffer, so the position is added to reach the tag body.
            SetJPEGTables(reader.GetData() + reader.GetPosition(), n);
            break;
        }
        case 9: {
            // Red is in the low byte, then green and blue; the tag has no alpha, so the frame's
            // background is made opaque. It is set on the frame now being filled and dropped if
            // that frame does not exist.
            const uint32_t colour = reader.GetColor(false);
            if (flaFrame* current = GetFrame(m_currentFrame))
                current->SetBackGroundColor(uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255);
            break;
        }
        case 14: {
            auto sound = std::make_unique<flaSound>();
            sound->ReadSoundFromFile(reader);
            m_sounds.push_back(std::move(sound));
            break;
        }
        case 4:
            ReadPlaceObject(reader);
            break;
        case 5:
            ReadRemoveObject(reader);
            break;
        case 15:
            ReadStartSound(reader);
            break;
        case 26:
            ReadPlaceObject2(reader);
            break;
        case 28:
            ReadRemoveObject2(reader);
            break;
        case 731:
            m_zxData.Read(reader);
            break;
        case 2:
        case 22:
        case 32: {
            // The id is read first because the constructor expects the reader to stand just after
            // it. The same holds for sprites, fonts and text.
            const int id = reader.GetWord();
            m_characters.push_back(std::make_unique<flaGeometry>(id, reader, code == 32));
            break;
        }
        case 39: {
            const int id = reader.GetWord();
            m_characters.push_back(std::make_unique<flaSprite>(id, this, reader));
            break;
        }
        case 18:
        case 45:
            ReadSoundStreamHead(reader, code == 45);
            break;
        case 19:
            ReadSoundStreamBlock(reader);
            break;
        case 10:
        case 13:
        case 48:
        case 62: {
            const int id = reader.GetWord();
            ImportFont* font = nullptr;
            if (code == 10)
                font = new ImportDefineFont(id, reader);
            else if (code == 48)
                font = new ImportDefineFont2(id, reader);
            else if (code == 13)
                font = new ImportDefineFontInfo(id, reader);
            else
                font = new ImportDefineFontInfo2(id, reader);
            AddImportFont(font, code);
            break;
        }
        case 11: {
            const int id = reader.GetWord();
            auto text = std::make_unique<flaTextGeometry>(id, reader);
            text->setMovie(this);
            m_characters.push_back(std::move(text));
            break;
        }
        default:
            for (const auto& tag : flaMovieUnsupportedTags)
                if (tag.code == code)
                    AddToUnsupportedList(tag.element);
            break;
        }
        reader.SetPosition(end);
    }
    return true;
}

void flaMovie::ForceBackgroundColour(int index)
{
    flaFrame* frame = GetFrame(index);
    const flaFrame* first = GetFrame(0);
    // The first frame's colour serves as the movie's background, so frame 0 and frames that match
    // it need no rectangle.
    if (index <= 0 || !frame || !first || frame->GetBackGroundColor() == first->GetBackGroundColor())
        return;
    // One shape serves all frames. The member pointer does not own it; AddNewCharacter puts it in
    // the character list, which does.
    if (!m_backgroundShape) {
        m_backgroundShape = new flaGeometryBackground(GetNewCharacterId());
        AddNewCharacter(m_backgroundShape);
    }
    const uint32_t colour = frame->GetBackGroundColor();
    flaCharacterInfo placement(m_backgroundShape, 1, flaMatrix(), -1);
    // The multipliers of 256 are 1.0 in 8.8 fixed point, and the colour arrives through the added
    // terms. The value 0xFF0080C0 gives 192, 128, 0 and 255, from the low byte up.
    placement.SetColorTransform(flaColorXForm(256, 256, 256, 256, short(colour & 0xFF), short(colour >> 8 & 0xFF),
        short(colour >> 16 & 0xFF), short(colour >> 24 & 0xFF)));
    frame->PlaceNewCharacterInFrame(placement);
}

void flaMovie::ActivateStreamedSoundExport(int samplesPerBlock)
{
    // The clamp comes before the cast to 16 bits, so 70000 becomes 65535 rather than wrapping to
    // 4464.
    m_streamedExport.Activate((unsigned short)std::clamp(samplesPerBlock, 0, 0xFFFF));
}

void flaMovie::ReadSoundStreamHead(flaRead& reader, bool secondForm)
{
    auto sound = std::make_unique<flaSound>();
    sound->ReadSoundStreamFromFile(secondForm, reader);
    m_streamedRead = std::move(sound);
}

void flaMovie::ReadSoundStreamBlock(flaRead& reader)
{
    flaFrame* frame = GetFrame(m_currentFrame);
    // Blocks need an earlier stream header to describe their format. Without one, or past the last
    // frame, the block is passed over and ParseTags moves to the next tag.
    if (!frame || !m_streamedRead)
        return;
    frame->PlaceStreamedSoundInFrame(std::unique_ptr<flaBuffer>(m_streamedRead->ReadSoundStreamBlockFromFile(reader)));
}

void flaMovie::ReadShowFrame()
{
    if (flaFrame* frame = GetFrame(m_currentFrame)) {
        // The display list is not cleared, since in SWF an object stays on stage until it is
        // removed. Each placement goes into the frame before its shown-frame count advances.
        for (flaCharacterInfo& placement : m_displayList->GetPlacements()) {
            frame->PlaceNewCharacterInFrame(placement);
            placement.CountShownFrame();
        }
    }
    // The index advances even when no frame object exists, so it counts ShowFrame tags and can run
    // past the end of the frame list.
    ++m_currentFrame;
}

void flaMovie::ReadPlaceObject(flaRead& reader)
{
    flaCharacter* character = GetCharacter(reader.GetWord());
    const int depth = reader.GetWord();
    flaMatrix matrix;
    matrix.ReadFromFile(reader);
    if (!character)
        return;
    flaCharacterInfo placement(character, depth, matrix, -1);
    // The colour transform is optional and has no flag in this older tag; bytes left after the
    // matrix are the sign that it is there.
    if (reader.GetRestOfTagLength() > 0) {
        flaColorXForm transform;
        transform.ReadFromFile(reader, false);
        placement.SetColorTransform(transform);
    }
    m_displayList->Add(placement);
}

void flaMovie::ReadRemoveObject(flaRead& reader)
{
    const int id = reader.GetWord();
    const int depth = reader.GetWord();
    if (GetCharacter(id))
        m_displayList->Remove(depth);
}

namespace {

void flaMovieSetInfo(flaCharacterInfo* placement, unsigned char flags, const flaMatrix& matrix,
    const flaColorXForm& transform, unsigned long clipDepth)
{
    // The flags are those of the tag, so properties it did not carry keep the placement's present
    // values. That matters when an object already on stage is modified.
    if (flags & 0x04)
        placement->SetMatrix(matrix);
    if (flags & 0x08)
        placement->SetColorTransform(transform);
    if (flags & 0x40)
        placement->SetClipDepth(int(clipDepth));
}

} // namespace

void flaMovie::ReadPlaceObject2(flaRead& reader)
{
    // The flag byte tells which fields follow, in a fixed order. Fields that go unused, such as
    // the word under 0x10 and the string under 0x20, still have to be read to reach those behind
    // them.
    const uint8_t flags = reader.GetByte();
    const int depth = reader.GetWord();
    const int id = flags & 0x02 ? reader.GetWord() : -1;
    flaMatrix matrix;
    if (flags & 0x04)
        matrix.ReadFromFile(reader);
    flaColorXForm transform;
    if (flags & 0x08)
        transform.ReadFromFile(reader, true);
    if (flags & 0x10)
        reader.GetWord();
    if (flags & 0x20)
        reader.GetString();
    unsigned long clipDepth = 0;
    if (flags & 0x40) {
        clipDepth = reader.GetWord();
        AddToUnsupportedList(flaUnsupported::eMask);
    }
    if (flags & 0x80)
        AddToUnsupportedList(flaUnsupported::eClipActions);

    flaCharacter* character = nullptr;
    if (flags & 0x02) {
        character = GetCharacter(id);
        if (!character)
            return;
    }
    // A character without the move flag 0x01 is a new placement. Otherwise the object at that
    // depth is changed: with a character it is swapped and keeps its matrix unless the tag brings
    // one; without a character just the flagged properties change.
    if (character && !(flags & 0x01)) {
        flaCharacterInfo placement(character, depth);
        flaMovieSetInfo(&placement, flags, matrix, transform, clipDepth);
        m_displayList->Add(placement);
        return;
    }
    flaCharacterInfo* placement = m_displayList->Get(depth);
    if (!placement)
        return;
    if (character)
        placement->SetCharacter(character);
    flaMovieSetInfo(placement, flags, matrix, transform, clipDepth);
}

void flaMovie::ReadRemoveObject2(flaRead& reader)
{
    m_displayList->Remove(reader.GetWord());
}

void flaMovie::ReadStartSound(flaRead& reader)
{
    flaSoundInfo start;
    start.Read(reader);
    // Stop requests and starts of sounds not read so far are dropped.
    if ((start.GetSyncFlags() & flaSoundInfo::kSyncStop) || !GetSound(start.GetSoundId()))
        return;
    // Frames beyond the header's count come out of the same share as the
    // others; the current frame is bounded by the ShowFrame tags read.
    const int missing = m_currentFrame + 1 - GetFrameCount();
    // At frame index 12 with 10 frames present, 3 are missing. Passing missing * 2 as the bytes
    // left makes the halving in ReserveFramesRead yield 3 again, so just the root movie's
    // allowance limits the result. Once that is spent, GetFrame below returns null and the sound
    // is not placed.
    if (missing > 0)
        CreateFrames(RootMovie().ReserveFramesRead(missing, uint32_t(missing) * 2));
    if (flaFrame* frame = GetFrame(m_currentFrame))
        frame->PlaceSoundInFrame(start);
}

void flaMovie::PreProsessStaticCharacters()
{
    const flaMatrix identity;
    // The centre is in stage widths on both axes, so y is divided by the aspect ratio: a 550 x 400
    // stage has ratio 1.375 and its centre at (0.5, 0.3636).
    const flaMatrix toCentre(1, 0, 0, 1, -0.5f, float(-0.5 / m_aspectRatio));
    const flaMatrix fromCentre(1, 0, 0, 1, 0.5f, float(0.5 / m_aspectRatio));
    flaCharacterMatrices map;
    AssociateCharacterMatrices(map, 0);
    // The entries point at the matrices inside the placements, so writing through them edits the
    // frames. Level 0 is the main timeline; deeper levels are relative to their sprite and are not
    // shifted here.
    auto centre = [&toCentre](flaMatrixLevel& entry) {
        if (entry.level == 0) {
            flaMatrix moved;
            moved.Multiply(*entry.matrix, toCentre);
            *entry.matrix = moved;
        }
    };
    for (const auto& character : m_characters) {
        const auto found = map.find(character.get());
        if (found == map.end() || found->second.empty())
            continue;
        flaMatrices& placements = found->second;
        // Sprites, and characters whose placements vary, keep their own matrices; the origin is
        // just shifted for the level 0 ones.
        if (character->IsSprite() || !(placements.Static() || placements.size() == 1)) {
            std::for_each(placements.begin(), placements.end(), centre);
            continue;
        }
        // A character with one fixed placement has it baked into its own geometry. Level 0
        // placements then become the identity, while deeper ones get the inverse shift: baked
        // followed by fromCentre is the static matrix again. The bake must come before the loop,
        // which overwrites the matrices it was taken from.
        flaMatrix baked;
        baked.Multiply(placements.GetStaticMatrix(), toCentre);
        character->SetTransformation(baked);
        for (flaMatrixLevel& entry : placements)
            *entry.matrix = entry.level == 0 ? identity : fromCentre;
    }
}
