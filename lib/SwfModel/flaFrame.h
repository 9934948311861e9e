#pragma once

#include <cstdint>
#include <memory>

class flaBuffer;
class flaDump;

// One frame of a movie: what is shown at one time, with its streamed-sound
// block and its background colour.
// TODO(SwfModel): placements by depth, sound starts and the placement diff
// against the previous frame join with the display list.
class flaFrame
{
public:
    // The movie passes its frame width and aspect ratio; the frame keeps
    // neither.
    flaFrame(int frameWidth, double aspectRatio);
    ~flaFrame();
    flaFrame(const flaFrame&) = delete;
    flaFrame& operator=(const flaFrame&) = delete;

    void PlaceStreamedSoundInFrame(std::unique_ptr<flaBuffer> block);
    const flaBuffer* GetStreamedSound() const { return m_streamBlock.get(); }

    void SetBackGroundColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    // Red in bits 0 to 7, green 8 to 15, blue 16 to 23, alpha 24 to 31.
    uint32_t GetBackGroundColor() const;
    bool SameBackGround(const flaFrame& other) const;

    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

    // The frame's tags against the previous frame (none for the first);
    // the root movie's frames carry their background colour, sprites' not.
    void DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool root) const;
    void DumpBGColourInFile(flaDump& dump) const;

private:
    std::unique_ptr<flaBuffer> m_streamBlock;
    // A frame the export never coloured is white.
    unsigned char m_background[4] = {255, 255, 255, 255};
    unsigned int m_costCode = 0;
};
