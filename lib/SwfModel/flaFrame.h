#pragma once

#include "flaCharacterInfo.h"
#include "flaSoundInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class flaAction;
class flaBuffer;
class flaCharacter;
class flaDump;

// The matrices a character is placed with across a movie, with the sprite
// nesting level of each placement (0 in the movie itself).
struct flaMatrixLevel
{
    flaMatrix* matrix;
    int32_t level;
};

class flaMatrices : public std::vector<flaMatrixLevel>
{
public:
    // One entry or none, or every matrix equal to the first byte for byte.
    bool Static() const;
    flaMatrix GetStaticMatrix() const;
};

class flaCharacterMatrices : public std::map<const flaCharacter*, flaMatrices>
{
public:
    // Sprites nested deeper than this are not collected.
    static constexpr int kMaxLevel = 16;
    void Add(flaCharacter* character, flaMatrix* matrix, int level);
};

// One frame of a movie: every placement shown at that time by depth, its
// sound starts, its streamed-sound block and its background colour.
class flaFrame
{
public:
    using PlacementMap = std::map<int, flaCharacterInfo>;
    using IterPair = std::pair<PlacementMap::const_iterator, PlacementMap::const_iterator>;
    // Sprite placements are walked at most this deep.
    static constexpr int kMaxSpriteDepth = 16;

    // The movie passes its frame width and aspect ratio; the frame keeps
    // neither.
    flaFrame(int frameWidth, double aspectRatio);
    ~flaFrame();
    flaFrame(const flaFrame&) = delete;
    flaFrame& operator=(const flaFrame&) = delete;

    // A depth already taken keeps its first placement.
    void PlaceNewCharacterInFrame(const flaCharacterInfo& placement);
    flaCharacterInfo* GetCharacterByDepth(int depth);
    const flaCharacterInfo* GetCharacterByDepth(int depth) const;
    const flaMatrix* GetMatrixByDepth(int depth) const;
    const flaColorXForm* GetColorXFormByDepth(int depth) const;
    int GetCharacterCount() const { return int(m_placements.size()); }
    int GetMinDepth() const;
    IterPair CharacterBeginIter() const { return {m_placements.begin(), m_placements.end()}; }
    // Every placement matrix M becomes M x m.
    void TransformAllPlaceObjects(const flaMatrix& m);
    void AssociateCharacterMatrices(flaCharacterMatrices& map, int level);

    void PlaceSoundInFrame(const flaSoundInfo& sound) { m_sounds.push_back(sound); }
    unsigned GetSoundCount() const { return unsigned(m_sounds.size()); }
    const flaSoundInfo* GetSound(unsigned index) const;
    // The frame's own sound starts, then those of the sprite frames shown,
    // each sprite once, to a bounded depth.
    void GetAllSoundEvent(std::vector<const flaSoundInfo*>& events) const;

    void PlaceStreamedSoundInFrame(std::unique_ptr<flaBuffer> block);
    const flaBuffer* GetStreamedSound() const { return m_streamBlock.get(); }

    void SetBackGroundColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    // Red in bits 0 to 7, green 8 to 15, blue 16 to 23, alpha 24 to 31.
    uint32_t GetBackGroundColor() const;
    bool SameBackGround(const flaFrame& other) const;

    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

    void DumpAllCharactersInFile(flaDump& dump) const;
    // The frame's tags against the previous frame (none for the first);
    // the root movie's frames carry their background colour, sprites' not.
    void DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool root) const;
    void DumpMatrixCharacterInFrame(
        flaDump& dump, const flaCharacterInfo* placement, bool move, bool forceColour) const;
    void RemoveOneCharacter(flaDump& dump, int depth) const;
    void DumpBGColourInFile(flaDump& dump) const;
    void SetSpriteFrame(const flaCharacterInfo* placement, const flaCharacterInfo* previous, flaAction* action) const;
    void BuiltAndDumpDoAction(flaAction* action, int frame, std::string name) const;

private:
    void CollectSoundEvents(
        std::vector<const flaSoundInfo*>& events, std::vector<const flaCharacter*>& entered, int depth) const;

    PlacementMap m_placements;
    std::unique_ptr<flaBuffer> m_streamBlock;
    std::vector<flaSoundInfo> m_sounds;
    // A frame the export never coloured is white.
    unsigned char m_background[4] = {255, 255, 255, 255};
    unsigned int m_costCode = 0;
};

std::string intToString(int value);
