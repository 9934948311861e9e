#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class TL_ExposureSymbol;
class TL_FrameSymbol;

// The data a row's track of frames is drawn from: the bar (where the row's
// element or peg spans), the exposure inside it, their colours, one frame
// symbol and one exposure symbol per frame of the bar (null draws nothing)
// and the boxes behind exposure runs. The symbols are shared instances the
// row kinds own; a change of length drops them and the boxes, so they are
// set after the length.
class TL_Track
{
public:
    // (first frame, number of frames).
    using Box = std::pair<int32_t, int32_t>;

    // The exposure starts as the bar.
    TL_Track(int32_t startFrame, int32_t numberOfFrames, uint32_t barColor, bool hasBackgroundColor,
        uint32_t backgroundColor);
    TL_Track(const TL_Track&) = delete;
    TL_Track& operator=(const TL_Track&) = delete;
    virtual ~TL_Track();

    int32_t GetStartFrame() const { return m_startFrame; }
    int32_t GetNumberOfFrames() const { return m_numberOfFrames; }
    int32_t GetExposureStartFrame() const { return m_exposureStartFrame; }
    int32_t GetExposureNumberOfFrames() const { return m_exposureNumberOfFrames; }
    void SetExposureStartFrame(int32_t frame) { m_exposureStartFrame = frame; }
    void SetExposureNumberOfFrames(int32_t count) { m_exposureNumberOfFrames = count; }
    void SetStartFrame(int32_t frame, bool withExposure);
    // Empties the symbols and the boxes; a negative count is taken as 0.
    void SetNumberOfFrames(int32_t count, bool withExposure);

    uint32_t GetBarColor() const { return m_barColor; }
    void SetBarColor(uint32_t colour) { m_barColor = colour; }
    // The track's own colour, or the default of every track without one.
    uint32_t GetBackgroundColor() const;
    void SetBackgroundColor(uint32_t colour);
    void ResetBackgroundColor() { m_hasBackgroundColor = false; }
    bool HasBackgroundColor() const { return m_hasBackgroundColor; }
    static void SetDefaultBackgroundColor(uint32_t colour) { ms_defaultBackgroundColor = colour; }
    static uint32_t GetDefaultBackgroundColor() { return ms_defaultBackgroundColor; }

    // Indices count from the bar's first frame. Outside the bar: setting
    // does nothing and reading gives null.
    void SetFrameSymbol(int index, TL_FrameSymbol* symbol);
    TL_FrameSymbol* GetFrameSymbol(int index) const;
    void SetExposureSymbol(int index, TL_ExposureSymbol* symbol);
    TL_ExposureSymbol* GetExposureSymbol(int index) const;
    int GetNumberOfFrameSymbols() const { return int(m_frameSymbols.size()); }
    int GetNumberOfExposureSymbols() const { return int(m_exposureSymbols.size()); }

    void AddBackgroundBox(int32_t firstFrame, int32_t numberOfFrames);
    const std::vector<Box>& GetBackgroundBoxes() const { return m_backgroundBoxes; }

private:
    static uint32_t ms_defaultBackgroundColor;

    int32_t m_startFrame;
    int32_t m_numberOfFrames;
    int32_t m_exposureStartFrame;
    int32_t m_exposureNumberOfFrames;
    uint32_t m_barColor;
    bool m_hasBackgroundColor;
    uint32_t m_backgroundColor;
    std::vector<TL_FrameSymbol*> m_frameSymbols;
    std::vector<TL_ExposureSymbol*> m_exposureSymbols;
    std::vector<Box> m_backgroundBoxes;
};
