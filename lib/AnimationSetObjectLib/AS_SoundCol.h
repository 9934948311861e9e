#pragma once

#include <cstdint>
#include <vector>

class MMX_SoundBuffer;

// One clip gathered for mixing: where it lies in the gathered range and its
// sound use (not owned).
struct AS_SoundColElem
{
    int32_t m_frameOffset = 0;
    uint32_t m_startFrame = 0;
    uint32_t m_endFrame = 0;
    const MMX_SoundBuffer* m_buffer = nullptr;
};

// The clips a mixer plays together.
class AS_SoundCol : public std::vector<AS_SoundColElem>
{
public:
    AS_SoundCol() = default;

    void Merge(const AS_SoundCol& other);
    // The largest frame offset + end frame over the entries; 0 when empty.
    int64_t GetLastFrame() const;
};
