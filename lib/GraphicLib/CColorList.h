#pragma once

#include "GR_GraphicOpsColorTransform.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <map>
#include <vector>

class GR_Color;
class GR_Matrix2x3;

// A colour transform that numbers every distinct palette colour met while
// drawing, from 1 on, so that a picture drawn with the numbers as colours
// can be mapped back to the colours it was drawn with.
class CColorList : public GR_GraphicOpsColorTransform
{
public:
    CColorList();
    CColorList(const CColorList&) = delete;
    CColorList& operator=(const CColorList&) = delete;
    ~CColorList() override;

    // The colour's number as a canvas colour; a colour met for the first
    // time gets the next number.
    VS_RGBA GetColor(const CM_StylizedColor& colour) override;
    using GR_GraphicOpsColorTransform::GetColor;
    // Colours already held by the drawing come out as one constant colour.
    VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& colour, const CM_BaseColorObj* entry) const;
    VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& colour, const CM_BaseColorObj* entry, float position) const;
    // The same; a new entry places its texture or gradient with `placement`.
    VS_RGBA GetTexture(const CM_StylizedColor& colour, const GR_Matrix2x3& placement);
    // Colour number `n`, counted; null for 0 and for numbers past the list.
    UT_SharedPtr<GR_Color> GetColorObj(unsigned int n) const;
    using GR_GraphicOpsColorTransform::GetColorObj;
    void clear();

private:
    VS_RGBA Number(const CM_StylizedColor& colour, const GR_Matrix2x3* placement);

    std::vector<UT_SharedPtr<GR_Color>> m_colours;
    std::map<CM_ColorId_t, uint32_t> m_index;
};
