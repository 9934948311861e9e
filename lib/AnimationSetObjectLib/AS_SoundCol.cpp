#include "AS_SoundCol.h"

#include <algorithm>
#include <cstdint>

void AS_SoundCol::Merge(const AS_SoundCol& other)
{
    insert(end(), other.begin(), other.end());
}

int64_t AS_SoundCol::GetLastFrame() const
{
    if (empty())
        return 0;
    int64_t last = INT64_MIN;
    for (const AS_SoundColElem& elem : *this)
        last = std::max(last, int64_t(elem.m_frameOffset) + elem.m_endFrame);
    return last;
}
