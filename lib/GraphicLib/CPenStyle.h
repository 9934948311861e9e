#pragma once

#include "CM_Types.h"
#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <cstdint>

class GR_LineStyle;

// A pen preset: a width range, a smoothing value and a colour.
class CPenStyle : public CPersistentObjBase
{
public:
    // Largest width and largest smoothing a pen takes; records beyond them
    // are clamped when read.
    static constexpr uint32_t PRESSURE_MAX = 1000;
    static constexpr uint32_t SMOOTH_MAX = 10;
    // From this file version on the smoothing has a field of its own; before,
    // it rode in the name, as the code unit after a NUL.
    static constexpr int32_t kSmoothFieldVersion = 52;

    // The fewest bytes a record of this file version takes (an empty name).
    static constexpr uint64_t LeastRecordBytes(int32_t fileVersion)
    {
        return 4 + 4 + 4 + 8 + 4 + (fileVersion >= kSmoothFieldVersion ? 4 : 0);
    }

    CPenStyle() = default;
    CPenStyle(const CPenStyle&) = default;
    CPenStyle& operator=(const CPenStyle&) = default;
    ~CPenStyle() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The line a stroke of this pen gets: a thick line of the maximum width,
    // or a hairline when the maximum is 0.
    GR_LineStyle GetLineStyle() const;

    // The width without pressure: the minimum when the pen follows pressure,
    // the maximum otherwise.
    uint32_t GetEffectiveMinSize() const { return m_usePressure ? m_minSize : m_maxSize; }

    // Width at no pressure and at full pressure.
    uint32_t m_minSize = 3;
    uint32_t m_maxSize = 12;
    UT_String m_name = u"Pen";
    // Kept in the record and compared by CPenStyleList::Find; nothing else
    // reads it.
    int32_t m_option = 0;
    CM_ColorId_t m_colorId = CM_ColorId_t(-1);
    // The width follows tablet pressure; not stored.
    bool m_usePressure = true;
    // Smoothing of recorded strokes (the brush's fitting tolerance).
    uint32_t m_smooth = 2;
};
