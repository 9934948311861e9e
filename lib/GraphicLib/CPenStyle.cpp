/*
 * Reads and writes the record of a pen preset and derives the line style its strokes get. Load and
 * Store must keep the same field order and the same version test, or the fields that follow in the
 * stream shift.
 */
#include "CPenStyle.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_UtilitiesStream.h"
#include "GR_LineStyle.h"

#include <algorithm>

template <> const uint16_t CPersistentType<CPenStyle>::s_id = DB_ClassId::CPenStyle;
static CPersistentType<CPenStyle> s_penStyleType(DB_ClassName::CPenStyle);

CPenStyle::~CPenStyle() = default;

void CPenStyle::Load(CPersistentStore& store)
{
    // Everything is read into locals, so a read that throws leaves the pen unchanged.
    uint32_t minSize = 0;
    uint32_t maxSize = 0;
    int32_t option = 0;
    CM_ColorId_t colorId(-1);
    UT_String name;
    store >> minSize >> maxSize >> option >> colorId >> name;
    uint32_t smooth = m_smooth;
    const std::size_t nul = name.find(u'\0');
    if (nul != UT_String::npos) {
        // A name of "Pen", NUL, 5 gives smoothing 5 and the name "Pen". Without a code unit after
        // the NUL the current smoothing stays.
        if (nul + 1 < name.size())
            smooth = name[nul + 1];
        name.resize(nul);
    }
    if (store.GetFileVersion() >= kSmoothFieldVersion)
        store >> smooth;

    m_minSize = std::min(minSize, PRESSURE_MAX);
    m_maxSize = std::min(maxSize, PRESSURE_MAX);
    m_option = option;
    m_colorId = colorId;
    m_name = std::move(name);
    m_smooth = std::min(smooth, SMOOTH_MAX);
}

void CPenStyle::Store(CPersistentStore& store) const
{
    store << m_minSize << m_maxSize << m_option << m_colorId << m_name;
    if (store.GetFileVersion() >= kSmoothFieldVersion)
        store << m_smooth;
}

GR_LineStyle CPenStyle::GetLineStyle() const
{
    if (m_maxSize != 0)
        return GR_LineStyle(GR_LineStyle::kThickLine, m_colorId, float(m_maxSize));
    return GR_LineStyle(GR_LineStyle::kColoredLine, m_colorId, 1.0f);
}
