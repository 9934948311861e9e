#include "flaSprite.h"

#include "flaDump.h"
#include "flaFrame.h"
#include "flaRead.h"

#include <algorithm>

flaSprite::flaSprite(int id, flaMovie* parent)
    : flaCharacter(id)
    , m_parent(parent)
{ }

flaSprite::flaSprite(int id, flaMovie* parent, flaRead& reader)
    : flaSprite(id, parent)
{
    ParseTags(reader);
}

flaSprite::~flaSprite() = default;

void flaSprite::SetTransformation(const flaMatrix&)
{
    // TODO(SwfModel): every placement matrix of every sprite frame takes the
    // transformation once frames hold placements.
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
    // TODO(SwfModel): the characters and sounds the sprite's frames use are
    // written before it, and its stream header and sound starts inside it.
    dump.SetCostCode(GetCostCode());
    const int start = dump.GetCurrentPosition();
    dump.DataU16(39 << 6 | 0x3F);
    dump.DataU32(0);
    dump.DataU16(uint16_t(GetId()));
    dump.DataU16(uint16_t(GetFrameCount()));
    WriteFrames(dump, false);
    dump.DataU16(0);
    dump.FixU32(start + 2, uint32_t(dump.GetCurrentPosition() - start - 6));
    dump.SetCostCode(0);
}

void flaSprite::ParseTags(flaRead& reader)
{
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
        case 26:
            ReadPlaceObject2(reader);
            break;
        // TODO(SwfModel): PlaceObject (4), RemoveObject (5, 28), StartSound
        // (15) and the sound stream (18, 19, 45) act on the sprite's frames.
        default:
            break;
        }
        reader.SetPosition(end);
    }
    reader.SetPosition(spriteEnd);
}
