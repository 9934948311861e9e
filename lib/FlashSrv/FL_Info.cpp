/*
 * Frees the tree of composed entries and turns an entry's float colours into 16-bit SWF terms. A
 * list deletes its infos and each info owns its child list, so nested effect groups go with their
 * parent.
 */
#include "FL_Info.h"

#include <cmath>
#include <limits>

namespace {
// Truncation towards zero, then the low 16 bits; a value no integer holds
// (NaN, far out of range) gives 0 instead of undefined behaviour.
int16_t flInfoTo16(float value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        return 0;
    // The wrap through unsigned keeps the low bits: a multiplier of 1.5 arrives as 384 and stays
    // so, while an offset of 40000 becomes -25536.
    return int16_t(uint16_t(uint32_t(int32_t(value))));
}
} // namespace

FL_Info::LevelList::~LevelList()
{
    DeleteAllInfoPtrs(*this);
}

void FL_Info::LevelList::DeleteAllInfoPtrs(LevelList& list)
{
    for (auto& entry : list) {
        delete entry.second;
        entry.second = nullptr;
    }
    list.clear();
}

FL_Info::FL_Info(const float* offsets, const float* multipliers, const VS_Matrix& matrix,
    const CM_PaletteList* palettes, const AS_DopeSheetId& sceneId, int frame, int maskCount, LevelList* children)
    : m_children(children)
    , m_matrix(matrix)
    , m_maskCount(maskCount)
    , m_palettes(palettes)
    , m_sceneId(sceneId)
    , m_frame(frame)
{
    // A null array leaves the member defaults, offset 0 and multiplier 1, which change no colour.
    for (int i = 0; i < 4; ++i) {
        if (offsets)
            m_offsets[i] = offsets[i];
        if (multipliers)
            m_multipliers[i] = multipliers[i];
    }
}

FL_Info::~FL_Info() = default;

flaColorXForm FL_Info::GetFlaColorTransform() const
{
    return flaColorXForm(flInfoTo16(m_multipliers[0] * 256.0f), flInfoTo16(m_multipliers[1] * 256.0f),
        flInfoTo16(m_multipliers[2] * 256.0f), flInfoTo16(m_multipliers[3] * 256.0f), flInfoTo16(m_offsets[0]),
        flInfoTo16(m_offsets[1]), flInfoTo16(m_offsets[2]), flInfoTo16(m_offsets[3]));
}
