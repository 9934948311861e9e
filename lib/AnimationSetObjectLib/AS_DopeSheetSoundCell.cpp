#include "AS_DopeSheetSoundCell.h"

#include "MMX_SoundBuffer.h"

AS_DopeSheetSoundCell::AS_DopeSheetSoundCell() = default;

AS_DopeSheetSoundCell::AS_DopeSheetSoundCell(MMX_SoundBuffer* buffer)
    : m_buffer(buffer)
{ }

AS_DopeSheetSoundCell::~AS_DopeSheetSoundCell() = default;

void AS_DopeSheetSoundCell::SetSoundBuffer(MMX_SoundBuffer* buffer)
{
    m_buffer.reset(buffer);
}

int32_t AS_DopeSheetSoundCell::GetStartFrame() const
{
    return m_buffer ? static_cast<int32_t>(m_buffer->m_startFrame) : 0;
}

void AS_DopeSheetSoundCell::ClearLipSync(bool valid)
{
    m_lipSyncCodes.clear();
    m_lipSyncNames.clear();
    m_lipSyncValid = valid;
}

void AS_DopeSheetSoundCell::SetLipSyncInfo(int32_t frame, int code, bool invalidate)
{
    if (!m_buffer)
        return;
    const int64_t start = m_buffer->m_startFrame;
    const int64_t end = m_buffer->m_endFrame;
    if (frame >= start && frame < end) {
        const std::size_t index = static_cast<std::size_t>(frame - start);
        if (m_lipSyncCodes.size() <= index)
            m_lipSyncCodes.resize(index + 1, 0);
        m_lipSyncCodes[index] = static_cast<uint8_t>(code);
    }
    if (invalidate)
        m_lipSyncValid = false;
}

int AS_DopeSheetSoundCell::GetLipSyncInfo(int32_t frame) const
{
    const int64_t index = int64_t(frame) - GetStartFrame();
    return index >= 0 && index < static_cast<int64_t>(m_lipSyncCodes.size()) ? m_lipSyncCodes[index] : 0;
}

bool AS_DopeSheetSoundCell::IsLipSyncValid() const
{
    if (!m_lipSyncValid || !m_buffer)
        return false;
    return m_lipSyncCodes.size() >= uint64_t(m_buffer->m_endFrame) - m_buffer->m_startFrame;
}
