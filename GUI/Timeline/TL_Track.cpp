/*
 * Holds the frame spans, colours, symbols and background boxes of one track and checks indices on
 * access. The bar and the exposure are separate spans, and the setters of the bar move the
 * exposure along only on request. The default background colour is shared by all tracks.
 */
#include "TL_Track.h"

#include <algorithm>

uint32_t TL_Track::ms_defaultBackgroundColor = 0;

TL_Track::TL_Track(
    int32_t startFrame, int32_t numberOfFrames, uint32_t barColor, bool hasBackgroundColor, uint32_t backgroundColor)
    : m_startFrame(startFrame)
    , m_numberOfFrames(std::max(numberOfFrames, 0))
    , m_exposureStartFrame(startFrame)
    , m_exposureNumberOfFrames(m_numberOfFrames)
    , m_barColor(barColor)
    , m_hasBackgroundColor(hasBackgroundColor)
    , m_backgroundColor(backgroundColor)
    , m_frameSymbols(size_t(m_numberOfFrames), nullptr)
    , m_exposureSymbols(size_t(m_numberOfFrames), nullptr)
{ }

TL_Track::~TL_Track() = default;

void TL_Track::SetStartFrame(int32_t frame, bool withExposure)
{
    // Symbols are indexed from the bar's first frame, so they move with it. The boxes are left as
    // they were.
    m_startFrame = frame;
    if (withExposure)
        m_exposureStartFrame = frame;
}

void TL_Track::SetNumberOfFrames(int32_t count, bool withExposure)
{
    count = std::max(count, 0);
    // assign overwrites every entry, so even an unchanged count clears the symbols.
    m_frameSymbols.assign(size_t(count), nullptr);
    m_exposureSymbols.assign(size_t(count), nullptr);
    m_backgroundBoxes.clear();
    m_numberOfFrames = count;
    if (withExposure)
        m_exposureNumberOfFrames = count;
}

uint32_t TL_Track::GetBackgroundColor() const
{
    // Looked up at each call, so a new default reaches every track without its own colour.
    return m_hasBackgroundColor ? m_backgroundColor : ms_defaultBackgroundColor;
}

void TL_Track::SetBackgroundColor(uint32_t colour)
{
    m_backgroundColor = colour;
    m_hasBackgroundColor = true;
}

void TL_Track::SetFrameSymbol(int index, TL_FrameSymbol* symbol)
{
    if (index >= 0 && index < GetNumberOfFrameSymbols())
        m_frameSymbols[size_t(index)] = symbol;
}

TL_FrameSymbol* TL_Track::GetFrameSymbol(int index) const
{
    return index >= 0 && index < GetNumberOfFrameSymbols() ? m_frameSymbols[size_t(index)] : nullptr;
}

void TL_Track::SetExposureSymbol(int index, TL_ExposureSymbol* symbol)
{
    if (index >= 0 && index < GetNumberOfExposureSymbols())
        m_exposureSymbols[size_t(index)] = symbol;
}

TL_ExposureSymbol* TL_Track::GetExposureSymbol(int index) const
{
    return index >= 0 && index < GetNumberOfExposureSymbols() ? m_exposureSymbols[size_t(index)] : nullptr;
}

void TL_Track::AddBackgroundBox(int32_t firstFrame, int32_t numberOfFrames)
{
    // Boxes are appended unchecked and in call order; only SetNumberOfFrames removes them.
    m_backgroundBoxes.emplace_back(firstFrame, numberOfFrames);
}
