#pragma once

#include "CFunctionAdapter.h"

// A peg's velocity curve: cumulative progress along the motion path, 0 at
// the first key and 100 at the last. Edits keep it from ever decreasing,
// keys and handles alike.
class CVelocityFunctionAdapter : public CFunctionAdapter
{
public:
    explicit CVelocityFunctionAdapter(CFunctionBox* box);

    void SetClippingValues() override;
    void ValidateKeyPointMove(int16_t number, double& value) override;
    // The new key never starts a constant interval and keeps the shape.
    void AddPoint(bool linear, bool constant, double frame, double value, bool keepShape) override;
    C2DPoint MoveControlPoint(int16_t id, enPointMode mode, double frame, double value) override;
    void ReshapeConstant(double) override { }
    void ReshapeConstantOneSegment(int16_t, double) override { }
    bool AllowReshapeConstant() const override { return false; }
    void ChangeCurveType(enSPCurveType) override { }
};
