/*
 * Keeps a line style's type, thickness and colour consistent and moves it to and from a persistent
 * store. The constructor and SetThickness pass the thickness through one rule, so values set by
 * code and values read from a store end up in the same form. Writing gathers the fields in a
 * record buffer first; reading takes them in the same order, with a shorter thickness field for
 * older file versions.
 */
#include "GR_LineStyle.h"

#include "CPersistentStore.h"
#include "DB_UtilitiesStream.h"
#include "GR_RecordBuffer.h"

#include <cmath>

GR_LineStyle::GR_LineStyle(LineType type, const CM_ColorId_t& colorId, float thickness)
    : m_lineType(type)
    , m_thickness(thickness)
    , m_colorId(colorId)
{
    ApplyThicknessRule();
}

void GR_LineStyle::SetThickness(float thickness)
{
    m_thickness = thickness;
    ApplyThicknessRule();
}

void GR_LineStyle::ApplyThicknessRule()
{
    // Thickness ends up as 0 or at least 1: -2 becomes 0, 0.7 becomes 1, while 0.5 becomes 0 and
    // also switches the type to kColoredLine. Exactly 0 leaves the type alone.
    if (m_thickness < 0.0f) {
        m_thickness = 0.0f;
    } else if (m_thickness > 0.0f && m_thickness < 1.0f) {
        if (m_thickness > 0.5f) {
            m_thickness = 1.0f;
        } else {
            m_thickness = 0.0f;
            m_lineType = kColoredLine;
        }
    }
}

bool GR_LineStyle::operator==(const GR_LineStyle& other) const
{
    if (m_lineType != other.m_lineType)
        return false;
    // Only the fields that the type uses count: two coloured lines with raw thicknesses 1 and 5
    // are equal, and types 0 to 2 ignore the colour as well.
    switch (m_lineType) {
    case kColoredLine:
        return m_colorId == other.m_colorId;
    case kThickLine:
        return m_colorId == other.m_colorId && m_thickness == other.m_thickness;
    default:
        return true;
    }
}

void GR_AppendLineStyle(GR_RecordBuffer& out, const GR_LineStyle& style)
{
    out.PutU8(static_cast<uint8_t>(style.GetLineType()));
    out.PutFloat(style.GetRawThickness());
    out.PutU64(static_cast<uint64_t>(style.GetColorID().GetValue()));
}

CPersistentStore& operator<<(CPersistentStore& store, const GR_LineStyle& style)
{
    GR_RecordBuffer out(store);
    GR_AppendLineStyle(out, style);
    out.Flush();
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, GR_LineStyle& style)
{
    uint8_t type = 0;
    float thickness = 0.0f;
    store >> type;
    // Before version 23 the thickness is a single whole byte, so the version decides how many
    // bytes are consumed before the colour id.
    if (store.GetFileVersion() >= 23) {
        store >> thickness;
    } else {
        uint8_t narrow = 0;
        store >> narrow;
        thickness = narrow;
    }
    CM_ColorId_t colorId(-1);
    store >> colorId;
    // Unknown types and non-finite thicknesses would make styles that
    // compare unequal to themselves.
    if (type > GR_LineStyle::kThickLine || !std::isfinite(thickness))
        store.ThrowUnexpectedData();
    style = GR_LineStyle(static_cast<GR_LineStyle::LineType>(type), colorId, thickness);
    return store;
}
