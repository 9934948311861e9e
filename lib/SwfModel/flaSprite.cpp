/*
 * Parses the body of a DefineSprite tag into frames and writes it back as a long-form tag. The
 * reading constructor hands over to ParseTags, which reserves frames through the parent and passes
 * each inner tag to the method for its code. Lookups of characters and sounds go to the parent,
 * held as a plain pointer, so it must be non-null and outlive the sprite. Writing puts out the
 * definitions the frames use first, then the sprite itself.
 */
#include "flaSprite.h"

#include "flaDump.h"
#include "flaFrame.h"
#include "flaRead.h"

#include <algorithm>

flaSprite::flaSprite(int id, flaMovie* parent)
    : flaCharacter(id)
    , m_parent(parent)
{ }

// Delegates to the other constructor so that the parent is set before ParseTags uses it.
flaSprite::flaSprite(int id, flaMovie* parent, flaRead& reader)
    : flaSprite(id, parent)
{
    ParseTags(reader);
}

flaSprite::~flaSprite() = default;

void flaSprite::SetTransformation(const flaMatrix& matrix)
{
    for (const auto& frame : m_frames)
        frame->TransformAllPlaceObjects(matrix);
}

flaCharacter* flaSprite::GetCharacter(int id) const
{
    return m_parent->GetCharacter(id);
}

flaSound* flaSprite::GetSound(int id) const
{
    return m_parent->GetSound(id);
}

flaUnsupported& flaSprite::GetUnsupported()
{
    return m_parent->GetUnsupported();
}

void flaSprite::DumpCharacterInFile(flaDump& dump) const
{
    DumpSpriteInFile(dump);
}

void flaSprite::DumpSpriteInFile(flaDump& dump) const
{
    // What the sprite refers to is defined before it, as deep as sprites
    // are walked; a hostile chain of sprites cannot exhaust the stack.
    for (const auto& frame : m_frames) {
        if (dump.GetDefinitionDepth() > flaFrame::kMaxSpriteDepth)
            break;
        for (unsigned i = 0; i < frame->GetSoundCount(); ++i)
            if (flaSound* sound = GetSound(frame->GetSound(i)->GetSoundId()))
                sound->DumpSoundInFile(dump);
        frame->DumpAllCharactersInFile(dump);
    }
    // Set only after the loop, because a sprite written inside it ends by resetting the code to 0.
    dump.SetCostCode(GetCostCode());
    const int start = dump.GetCurrentPosition();
    dump.DataU16(39 << 6 | 0x3F);
    dump.DataU32(0);
    dump.DataU16(uint16_t(GetId()));
    dump.DataU16(uint16_t(GetFrameCount()));
    m_streamedExport.DumpHeader(dump);
    WriteFrames(dump, false);
    dump.DataU16(0);
    // The length was written as 0 and is filled in here. It sits behind the two-byte tag word and
    // does not count those 2 + 4 bytes: 30 bytes written in all give a length of 24.
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
    dump.SetCostCode(0);
}

void flaSprite::ParseTags(flaRead& reader)
{
    // Taken before the loop, since each inner tag replaces the reader's tag end.
    const uint32_t spriteEnd = reader.GetTagEnd();
    m_frameCountRead = reader.GetWord();
    // Frames of sprites count against the share of the movie holding them.
    CreateFrames(m_parent->ReserveFramesRead(m_frameCountRead, spriteEnd - std::min(spriteEnd, reader.GetPosition())));
    while (reader.GetPosition() < spriteEnd) {
        const int code = reader.GetTag();
        // The sprite's own tags end inside its DefineSprite tag.
        reader.SetTagEnd(std::min(reader.GetTagEnd(), spriteEnd));
        const uint32_t end = reader.GetTagEnd();
        if (code == 0)
            break;
        switch (code) {
        case 1:
            ReadShowFrame();
            break;
        case 12:
            AddToUnsupportedList(flaUnsupported::eAction);
            break;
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
        case 18:
        case 45:
            ReadSoundStreamHead(reader, code == 45);
            break;
        case 19:
            ReadSoundStreamBlock(reader);
            break;
        default:
            break;
        }
        // Goes to the tag's end however much its handler consumed, which also skips the codes not
        // handled above.
        reader.SetPosition(end);
    }
    // An end tag may come early; the caller still continues behind the whole sprite.
    reader.SetPosition(spriteEnd);
}
