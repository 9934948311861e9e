/*
 * Numbers palette colours by id in the order they are first met, keeping a list for number to
 * colour and a map for id to number. Both must change together.
 */
#include "CColorList.h"

#include "CM_BaseColorObj.h"
#include "GR_Color.h"

CColorList::CColorList() = default;

CColorList::~CColorList() = default;

VS_RGBA CColorList::GetColor(const CM_StylizedColor& colour)
{
    return Number(colour, nullptr);
}

VS_RGBA CColorList::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*) const
{
    return VS_RGBA(0, 255, 255, 255);
}

VS_RGBA CColorList::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*, float) const
{
    return VS_RGBA(0, 255, 255, 255);
}

VS_RGBA CColorList::GetTexture(const CM_StylizedColor& colour, const GR_Matrix2x3& placement)
{
    return Number(colour, &placement);
}

VS_RGBA CColorList::Number(const CM_StylizedColor& colour, const GR_Matrix2x3* placement)
{
    // Colours without a palette object share id -1 and so one number.
    const CM_ColorId_t id = colour.m_color ? colour.m_color->GetColorId() : CM_ColorId_t(-1);
    auto found = m_index.find(id);
    // A known id keeps its first entry, so a later placement is ignored.
    if (found != m_index.end())
        return VS_RGBA(found->second);
    m_colours.emplace_back(placement ? new GR_Color(colour.m_color, *placement) : new GR_Color(colour.m_color));
    // Taken after the append, so the first colour is number 1 at index 0.
    const auto n = static_cast<uint32_t>(m_colours.size());
    m_index.emplace(id, n);
    return VS_RGBA(n);
}

UT_SharedPtr<GR_Color> CColorList::GetColorObj(unsigned int n) const
{
    if (n == 0 || n > m_colours.size())
        return nullptr;
    return m_colours[n - 1];
}

void CColorList::clear()
{
    m_colours.clear();
    m_index.clear();
}
