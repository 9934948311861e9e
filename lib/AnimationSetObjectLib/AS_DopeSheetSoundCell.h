#pragma once

#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class MMX_SoundBuffer;

// One sound clip of a sound level: its use of a sound and the mouth shape
// of every frame it covers (1 to 7 for A to G, 8 for X), with whether those
// shapes are still valid.
class AS_DopeSheetSoundCell
{
public:
    AS_DopeSheetSoundCell();
    // Takes ownership of the buffer (may be null).
    explicit AS_DopeSheetSoundCell(MMX_SoundBuffer* buffer);
    ~AS_DopeSheetSoundCell();
    AS_DopeSheetSoundCell(const AS_DopeSheetSoundCell&) = delete;
    AS_DopeSheetSoundCell& operator=(const AS_DopeSheetSoundCell&) = delete;

    MMX_SoundBuffer* GetSoundBuffer() const { return m_buffer.get(); }
    // Takes ownership; the previous buffer is deleted.
    void SetSoundBuffer(MMX_SoundBuffer* buffer);
    // The frame where the clip starts; 0 without a buffer.
    int32_t GetStartFrame() const;

    void ClearLipSync(bool valid);
    // Stores the shape of a frame the clip covers; other frames are ignored.
    void SetLipSyncInfo(int32_t frame, int code, bool invalidate);
    // 0 for a frame without a stored shape.
    int GetLipSyncInfo(int32_t frame) const;
    bool IsLipSyncValid() const;
    const std::vector<uint8_t>& GetLipSyncCodes() const { return m_lipSyncCodes; }
    std::vector<UT_String>& GetLipSyncNames() { return m_lipSyncNames; }

private:
    std::unique_ptr<MMX_SoundBuffer> m_buffer;
    std::vector<uint8_t> m_lipSyncCodes;
    std::vector<UT_String> m_lipSyncNames;
    bool m_lipSyncValid = false;
};
