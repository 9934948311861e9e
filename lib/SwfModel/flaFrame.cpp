/*
 * Keeps one movie frame's placements by depth and writes the frame as SWF tags that state the
 * changes from the frame before it. DumpFrameInFile drives the output: it compares the two frames
 * depth by depth, chooses between placing, moving and removing, gathers sprite seeks in one action
 * list and ends with the show-frame tag. Frames therefore have to be written in movie order. Two
 * recursive walks go down into placed sprites, one for matrices and one for sound starts, both
 * bounded in depth.
 */
#include "flaFrame.h"

#include "flaAction.h"
#include "flaBuffer.h"
#include "flaCharacter.h"
#include "flaDump.h"
#include "flaSprite.h"

#include <algorithm>
#include <set>

std::string intToString(int value)
{
    return std::to_string(value);
}

bool flaMatrices::Static() const
{
    return std::all_of(begin(), end(), [this](const flaMatrixLevel& m) { return *m.matrix == *front().matrix; });
}

// Gives the first matrix without checking the others, so it stands for the whole list just when
// Static() holds. An empty list yields a default-built matrix.
flaMatrix flaMatrices::GetStaticMatrix() const
{
    return empty() ? flaMatrix() : *front().matrix;
}

// Stores the caller's pointer, not a copy of the matrix, so the frame holding the placement has to
// outlive this map.
void flaCharacterMatrices::Add(flaCharacter* character, flaMatrix* matrix, int level)
{
    if (character->IsSprite() && find(character) == end()) {
        (*this)[character];
        // Each sprite's content is collected once, however often it is
        // placed; the entry made first stops a sprite placing itself.
        if (level < kMaxLevel) {
            // A sprite first met at level 16 is still recorded, but its frames are not entered.
            auto* sprite = static_cast<flaSprite*>(character);
            for (int i = 0; i < sprite->GetFrameCount(); ++i)
                sprite->GetFrame(i)->AssociateCharacterMatrices(*this, level + 1);
        }
    }
    (*this)[character].push_back({matrix, level});
}

namespace {

// Two objects with one id count as the same character, so a different object alone does not force
// a remove and a new placement.
bool flaFrameSameCharacter(const flaCharacter* a, const flaCharacter* b)
{
    return a == b || (a && b && a->GetId() == b->GetId());
}

} // namespace

flaFrame::flaFrame(int, double) { }

flaFrame::~flaFrame() = default;

void flaFrame::PlaceNewCharacterInFrame(const flaCharacterInfo& placement)
{
    m_placements.emplace(placement.GetDepth(), placement);
}

flaCharacterInfo* flaFrame::GetCharacterByDepth(int depth)
{
    const auto it = m_placements.find(depth);
    return it == m_placements.end() ? nullptr : &it->second;
}

const flaCharacterInfo* flaFrame::GetCharacterByDepth(int depth) const
{
    const auto it = m_placements.find(depth);
    return it == m_placements.end() ? nullptr : &it->second;
}

const flaMatrix* flaFrame::GetMatrixByDepth(int depth) const
{
    const flaCharacterInfo* p = GetCharacterByDepth(depth);
    return p ? &p->GetMatrix() : nullptr;
}

const flaColorXForm* flaFrame::GetColorXFormByDepth(int depth) const
{
    const flaCharacterInfo* p = GetCharacterByDepth(depth);
    return p ? &p->GetColorTransform() : nullptr;
}

int flaFrame::GetMinDepth() const
{
    return m_placements.empty() ? 0 : m_placements.begin()->first;
}

void flaFrame::TransformAllPlaceObjects(const flaMatrix& m)
{
    for (auto& entry : m_placements) {
        flaMatrix product;
        product.Multiply(entry.second.GetMatrix(), m);
        entry.second.SetMatrix(product);
    }
}

void flaFrame::AssociateCharacterMatrices(flaCharacterMatrices& map, int level)
{
    for (auto& entry : m_placements)
        map.Add(entry.second.GetCharacter(), &entry.second.GetMatrix(), level);
}

const flaSoundInfo* flaFrame::GetSound(unsigned index) const
{
    return index < m_sounds.size() ? &m_sounds[index] : nullptr;
}

void flaFrame::GetAllSoundEvent(std::vector<const flaSoundInfo*>& events) const
{
    std::vector<const flaCharacter*> entered;
    CollectSoundEvents(events, entered, 0);
}

// The entered list is shared by the whole walk and not unwound on return, so a sprite met in one
// branch is skipped in the others too. At the depth limit the frame's own sounds are still added.
void flaFrame::CollectSoundEvents(
    std::vector<const flaSoundInfo*>& events, std::vector<const flaCharacter*>& entered, int depth) const
{
    for (const flaSoundInfo& sound : m_sounds)
        events.push_back(&sound);
    if (depth >= kMaxSpriteDepth)
        return;
    for (const auto& entry : m_placements) {
        const flaCharacter* character = entry.second.GetCharacter();
        if (!character || !character->IsSprite())
            continue;
        // A sprite placed many times, or placing itself, speaks once.
        if (std::find(entered.begin(), entered.end(), character) != entered.end())
            continue;
        entered.push_back(character);
        const auto* sprite = static_cast<const flaSprite*>(character);
        // The index wraps as a looping sprite does: 7 frames shown in a sprite of 5 gives frame 2.
        // A sprite without frames is skipped, which also avoids a division by zero.
        if (const int count = sprite->GetFrameCount())
            sprite->GetFrame(entry.second.GetFramesShown() % count)->CollectSoundEvents(events, entered, depth + 1);
    }
}

void flaFrame::PlaceStreamedSoundInFrame(std::unique_ptr<flaBuffer> block)
{
    m_streamBlock = std::move(block);
}

void flaFrame::SetBackGroundColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    m_background[0] = r;
    m_background[1] = g;
    m_background[2] = b;
    m_background[3] = a;
}

uint32_t flaFrame::GetBackGroundColor() const
{
    return uint32_t(m_background[0]) | uint32_t(m_background[1]) << 8 | uint32_t(m_background[2]) << 16
        | uint32_t(m_background[3]) << 24;
}

bool flaFrame::SameBackGround(const flaFrame& other) const
{
    return std::equal(std::begin(m_background), std::end(m_background), std::begin(other.m_background));
}

void flaFrame::DumpAllCharactersInFile(flaDump& dump) const
{
    for (const auto& entry : m_placements)
        if (entry.second.GetCharacter())
            entry.second.GetCharacter()->DumpInFile(dump);
}

void flaFrame::DumpBGColourInFile(flaDump& dump) const
{
    // A short tag header is the tag code shifted left by 6 plus the body length: 9 << 6 | 3 is
    // 0x0243, SetBackgroundColor with three bytes.
    dump.DataU16(0x0243);
    dump.DataU8(m_background[0]);
    dump.DataU8(m_background[1]);
    dump.DataU8(m_background[2]);
}

void flaFrame::RemoveOneCharacter(flaDump& dump, int depth) const
{
    dump.DataU16(0x0702);
    dump.DataU16(uint16_t(depth));
}

// Writes a PlaceObject2 tag. The flag byte announces the optional fields, which must follow in the
// format's fixed order. A move keeps the character already at that depth, so it leaves out the id.
void flaFrame::DumpMatrixCharacterInFrame(
    flaDump& dump, const flaCharacterInfo* placement, bool move, bool forceColour) const
{
    const flaCharacter* character = placement->GetCharacter();
    const bool sprite = character && character->IsSprite();
    const bool colour = forceColour || placement->GetColorTransform().HasTerms();
    const int start = dump.GetCurrentPosition();
    dump.DataU16(0x0680);
    dump.DataU8(uint8_t((move ? 0x01 : 0x02) | 0x04 | (placement->GetClipDepth() ? 0x40 : 0) | (colour ? 0x08 : 0)
        | (sprite ? 0x20 : 0)));
    dump.DataU16(uint16_t(placement->GetDepth()));
    if (!move)
        dump.DataU16(uint16_t(character ? character->GetId() : 0));
    placement->GetMatrix().DumpInFile(dump);
    if (colour)
        placement->GetColorTransform().DumpInFile(dump);
    dump.PadLastByte();
    // SetSpriteFrame addresses the sprite by this same depth string, so both places must build the
    // name alike.
    if (sprite)
        dump.StringPrint(intToString(placement->GetDepth()));
    if (placement->GetClipDepth())
        dump.DataU16(uint16_t(placement->GetClipDepth()));
    // The body stays under 63 bytes (the largest matrix and transform and a
    // five-digit name), so the short form always holds it.
    dump.FixU16(start, uint16_t(0x0680 | (dump.GetCurrentPosition() - start - 2)));
}

void flaFrame::SetSpriteFrame(
    const flaCharacterInfo* placement, const flaCharacterInfo* previous, flaAction* action) const
{
    const flaCharacter* character = placement->GetCharacter();
    if (!character || !character->IsSprite())
        return;
    const int frame = placement->GetSpriteFrame();
    // A playing sprite steps on by itself: going from frame 3 to 4 needs no action, while 3 to 3
    // or 3 to 7 needs a seek.
    if (previous && frame == previous->GetSpriteFrame() + 1)
        return;
    BuiltAndDumpDoAction(action, frame, intToString(placement->GetDepth()));
}

// The order matters: the target comes first so that the next two actions reach the named sprite,
// and play comes last because going to a frame leaves the sprite stopped.
void flaFrame::BuiltAndDumpDoAction(flaAction* action, int frame, std::string name) const
{
    auto* target = new flaActionSetTarget;
    target->SetTargetName(std::move(name));
    action->AddActionRecord(target);
    auto* gotoFrame = new flaActionGotoFrame;
    gotoFrame->SetFrameIndex(frame);
    action->AddActionRecord(gotoFrame);
    action->AddActionRecord(new flaActionPlay);
}

void flaFrame::DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool root) const
{
    flaAction action;
    std::set<int> kept;
    for (const auto& entry : m_placements) {
        const flaCharacterInfo& placement = entry.second;
        if (placement.GetCharacter())
            placement.GetCharacter()->DumpInFile(dump);
        dump.SetCostCode(m_costCode);
        const flaCharacterInfo* before = previous ? previous->GetCharacterByDepth(entry.first) : nullptr;
        if (!before) {
            DumpMatrixCharacterInFrame(dump, &placement, false, false);
            SetSpriteFrame(&placement, nullptr, &action);
        } else if (flaFrameSameCharacter(before->GetCharacter(), placement.GetCharacter())
            && before->GetClipDepth() == placement.GetClipDepth()
            && before->GetColorTransform().Equal(placement.GetColorTransform())) {
            if (before->GetMatrix() != placement.GetMatrix())
                DumpMatrixCharacterInFrame(dump, &placement, true, false);
            SetSpriteFrame(&placement, before, &action);
        } else {
            // The depth is freed first, since a plain placement needs an empty one. A changed clip
            // depth or colour transform also ends up here. The sprite then starts as a new
            // instance, hence no previous placement for the seek.
            RemoveOneCharacter(dump, entry.first);
            DumpMatrixCharacterInFrame(dump, &placement, false, false);
            SetSpriteFrame(&placement, nullptr, &action);
        }
        kept.insert(entry.first);
        dump.SetCostCode(0);
    }
    dump.SetCostCode(m_costCode);
    if (previous)
        for (const auto& entry : previous->m_placements)
            if (!kept.count(entry.first))
                RemoveOneCharacter(dump, entry.first);
    if (root && (!previous || !SameBackGround(*previous)))
        DumpBGColourInFile(dump);
    action.DumpDoActionTag(dump);
    // This is 1 << 6 with no body: ShowFrame, which displays what was written above, so it has to
    // come last.
    dump.DataU16(0x0040);
    dump.SetCostCode(0);
}
