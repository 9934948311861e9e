/*
 * Reads a sound's scratch file as raw four-byte frames through a stdio handle opened in the
 * constructor and closed in the destructor. The frame count is fixed at construction, and Seek and
 * FillNextBuffer move m_position along with the file offset.
 */
#include "MMX_ScratchSoundDataIterator.h"

#include "MMX_SoundData.h"
#include "QT_Exception.h"

#include <algorithm>

MMX_ScratchSoundDataIterator::MMX_ScratchSoundDataIterator(UT_SharedPtr<MMX_SoundData> sound)
{
    if (sound)
        m_file = sound->GetScratchFile().get_fs("rb");
    // Throwing here means the destructor, which closes the handle, never runs on a null one.
    if (!m_file)
        throw QT_Exception(QT_Exception::kNullPointer);
    m_name = sound->GetName();
    m_sourceRate = 22050;
    m_sourceBits = 16;
    m_sourceChannels = 2;
    // The division drops a trailing partial frame: 10 bytes count as 2 frames.
    const uint64_t frames = sound->GetScratchFile().GetFileLength() / kFrameBytes;
    m_sourceSampleCount = static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
    UseSourceFormat();
}

MMX_ScratchSoundDataIterator::~MMX_ScratchSoundDataIterator()
{
    std::fclose(m_file);
}

void MMX_ScratchSoundDataIterator::Begin(uint32_t, int, int)
{
    std::rewind(m_file);
    m_position = 0;
}

void MMX_ScratchSoundDataIterator::Seek(uint32_t sample)
{
    if (sample < m_sourceSampleCount) {
        fseeko(m_file, static_cast<off_t>(sample) * kFrameBytes, SEEK_SET);
        m_position = sample;
    } else {
        fseeko(m_file, 0, SEEK_END);
        m_position = m_sourceSampleCount;
    }
}

bool MMX_ScratchSoundDataIterator::FillNextBuffer(void* buffer, uint32_t& count)
{
    if (count == 0)
        return true;
    count = static_cast<uint32_t>(std::fread(buffer, kFrameBytes, count, m_file));
    m_position += count;
    return count > 0;
}
