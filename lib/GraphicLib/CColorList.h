#pragma once

#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "UT_SharedPtr.h"
#include "VS_RGBA.h"

#include <cstdint>
#include <map>
#include <vector>

class GR_Color;
class GR_Matrix2x3;

// Numbers every distinct palette colour met while drawing, from 1 on, so
// that a picture drawn with the numbers as colours can be mapped back to the
// colours it was drawn with.
class CColorList
{
public:
    CColorList();
    CColorList(const CColorList&) = delete;
    CColorList& operator=(const CColorList&) = delete;
    virtual ~CColorList();

    // The colour's number as a canvas colour; a colour met for the first
    // time gets the next number.
    VS_RGBA GetColor(const CM_StylizedColor& colour);
    // The same; a new entry places its texture or gradient with `placement`.
    VS_RGBA GetTexture(const CM_StylizedColor& colour, const GR_Matrix2x3& placement);
    // Colour number `n`, counted; null for 0 and for numbers past the list.
    UT_SharedPtr<GR_Color> GetColorObj(unsigned int n) const;
    void clear();

private:
    VS_RGBA Number(const CM_StylizedColor& colour, const GR_Matrix2x3* placement);

    std::vector<UT_SharedPtr<GR_Color>> m_colours;
    std::map<CM_ColorId_t, uint32_t> m_index;
};
