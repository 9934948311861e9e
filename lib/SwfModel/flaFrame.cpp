#include "flaFrame.h"

#include "flaBuffer.h"
#include "flaDump.h"

#include <algorithm>

flaFrame::flaFrame(int, double) { }

flaFrame::~flaFrame() = default;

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

void flaFrame::DumpBGColourInFile(flaDump& dump) const
{
    dump.DataU16(0x0243);
    dump.DataU8(m_background[0]);
    dump.DataU8(m_background[1]);
    dump.DataU8(m_background[2]);
}

void flaFrame::DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool root) const
{
    // TODO(SwfModel): placements, removals and sprite actions come before
    // the background once frames hold placements.
    dump.SetCostCode(m_costCode);
    if (root && (!previous || !SameBackGround(*previous)))
        DumpBGColourInFile(dump);
    dump.DataU16(0x0040);
    dump.SetCostCode(0);
}
