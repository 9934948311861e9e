#pragma once

#include "CFunctionAdapter.h"

// A peg's scale factor, whose curve is a spline or a velocity-based curve
// shaped by the peg's velocity; the editor may switch between the two.
class CScaleFunctionAdapter : public CFunctionAdapter
{
public:
    CScaleFunctionAdapter(CFunctionBox* box, CFunctionBox* velocity);

    void ValidateKeyPointMove(int16_t, double&) override { }
    bool AllowReshapeConstant() const override { return true; }
    // Replaces the curve in the box with one of the other kind, converted
    // from it; the old curve is deleted.
    void ChangeCurveType(enSPCurveType type) override;
    enSPCurveType GetCurveType() const override;

private:
    CFunctionBox* m_velocity = nullptr;
};
