#pragma once

#include "CM_Types.h"

#include <cstdint>

class CPersistentStore;
class GR_RecordBuffer;

// Whether and how a stroke is drawn as a line. Types 3 and 4 carry a palette
// colour, type 4 also a thickness in drawing units.
class GR_LineStyle
{
public:
    enum LineType : uint8_t
    {
        kType0 = 0,
        kType1 = 1,
        kType2 = 2,
        kColoredLine = 3,
        kThickLine = 4,
    };

    GR_LineStyle(LineType type, const CM_ColorId_t& colorId, float thickness);
    GR_LineStyle(const GR_LineStyle&) = default;
    GR_LineStyle& operator=(const GR_LineStyle&) = default;

    LineType GetLineType() const { return m_lineType; }
    void SetLineType(LineType type) { m_lineType = type; }
    const CM_ColorId_t& GetColorID() const { return m_colorId; }
    void SetColorID(CM_ColorId_t colorId) { m_colorId = colorId; }
    // 0 for every type but the thick line.
    float GetThickness() const { return m_lineType == kThickLine ? m_thickness : 0.0f; }
    void SetThickness(float thickness);
    bool IsLine() const { return m_lineType >= kType2 && m_lineType <= kThickLine; }

    bool operator==(const GR_LineStyle& other) const;
    bool operator!=(const GR_LineStyle& other) const { return !(*this == other); }

    // The stored thickness whatever the type, for the record.
    float GetRawThickness() const { return m_thickness; }

private:
    // Lines thinner than one unit cannot be drawn as such: they become one
    // unit wide, or a hairline (type 3) when closer to nothing.
    void ApplyThicknessRule();

    LineType m_lineType;
    float m_thickness;
    CM_ColorId_t m_colorId;
};

// The type (8 bits), the raw thickness (a float) and the colour id (64 bits).
CPersistentStore& operator<<(CPersistentStore& store, const GR_LineStyle& style);
CPersistentStore& operator>>(CPersistentStore& store, GR_LineStyle& style);
// The same record gathered into `out`.
void GR_AppendLineStyle(GR_RecordBuffer& out, const GR_LineStyle& style);
