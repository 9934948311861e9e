#pragma once

#include "AS_ClonableLevel.h"
#include "AS_PegLevelBase.h"
#include "C3DPoint.h"
#include "SP_AnimationRevision.h"
#include "UT_SharedPtr.h"

#include <cstdint>

class AS_CommonPegLevel;
class DD_DragDataStore;
class GR_BezierPath2d;
struct GR_Box2d;

// A level that shows something placed in the scene and moved over time
// (vector drawings, bitmap drawings, media links). It carries its own
// animated transformation, kept in a peg data object of its own, plus the
// pivot and scale pivot its content turns and grows about.
class AS_BaseLevelElement : public AS_ClonableLevel, public AS_PegLevelBase
{
public:
    // Orders elements in the render list.
    enum enElementType_t : int32_t
    {
        kElementType0 = 0,
        kElementType1 = 1,
        kElementType2 = 2
    };

    ~AS_BaseLevelElement() override;

    // The clonable level's record, then (from file version 54) the element
    // peg data as a shared object.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    void ClearModifiedFlag(bool all) override;
    UT_String GetDecoratedLevelName() const override;
    void GetMatrix(VS_Matrix& matrix, double frame) override;
    AS_BaseLevelElement* AsLevelElement() override { return this; }
    const AS_BaseLevelElement* AsLevelElement() const override { return this; }
    AS_PegLevelBase* AsPegLevel() override { return this; }

    // The box of the content at a frame.
    virtual GR_Box2d GetBBox(int frame) const = 0;
    virtual GR_Box2d GetTransformedBBox(int frame, const VS_Matrix& matrix);
    virtual bool IsIntersecting(int frame, const GR_BezierPath2d& path) const = 0;
    virtual bool CanBuildDisplayList() const;
    DopeSheetLevelId GetLevelId() const override { return AS_DopeSheetLevelObj::GetLevelId(); }
    AS_CommonPegLevel* GetCommonPegLevel() const override { return m_elementPeg.Get(); }
    void GetTranslationRotationMatrix(VS_Matrix& matrix, double frame) override;
    void GetInvTranslationRotationMatrix(VS_Matrix& matrix, double frame) override;
    // The pivot of the drawing shown at the frame, for a peg that follows
    // it; false when the content has none (the element's own pivot then
    // serves).
    virtual bool GetDrawingPivotAt(int frame, C3DPoint& pivot);

    void SetElementOffsetNS(double value) { SetOffsetNS(value); }
    void SetElementOffsetEW(double value) { SetOffsetEW(value); }
    void SetElementOffsetFB(double value) { SetOffsetFB(value); }
    void SetElementRotationAngle(double value) { SetPegStaticRotation(value); }
    void SetElementSkewAngle(double value) { SetPegStaticSkewing(value); }
    void SetElementScaleNS(double value) { SetPegStaticScaleNS(value); }
    void SetElementScaleEW(double value) { SetPegStaticScaleEW(value); }
    void SetElementProportionalScaling(bool on) { SetProportionalScaling(on); }
    void SetElementType(enElementType_t type)
    {
        SP_AnimationRevision::Raise();
        m_elementType = type;
    }
    enElementType_t GetElementType() const { return static_cast<enElementType_t>(m_elementType); }
    const C3DPoint& GetPivotPoint() const { return m_pivotPoint; }
    void SetPivotPoint(const C3DPoint& point)
    {
        SP_AnimationRevision::Raise();
        m_pivotPoint = point;
    }
    const C3DPoint& GetScalePivotPoint() const { return m_scalePivotPoint; }
    void SetScalePivotPoint(const C3DPoint& point)
    {
        SP_AnimationRevision::Raise();
        m_scalePivotPoint = point;
    }
    const C3DPoint& GetThirdPoint() const { return m_thirdPoint; }
    void SetThirdPoint(const C3DPoint& point)
    {
        SP_AnimationRevision::Raise();
        m_thirdPoint = point;
    }

    // Copies the pivot, the scale pivot and the element type into `target`.
    void CloneData(AS_BaseLevelElement* target) const;
    // The level base's part, then the transformation's own record.
    void CloneCore(AS_BaseLevelElement* target);

    // The element properties: legacy values written neutral, the points,
    // the element type and the transformation's own record.
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store, bool dropped, bool apply);
    // The element peg data's properties, then the element properties; the
    // kinds put the level base's drag properties in front of these.
    void CreateDragProperties(DD_DragDataStore* data) const;
    void CreateDragProperties(CPersistentStore& store) const;
    // The element's part alone (the kinds read the level base's part in
    // front of it). Payload versions no reader knows are the storage error;
    // a short store leaves the element as it was.
    void DropProperties(DD_DragDataStore* data, bool apply) override;
    void DropProperties(CPersistentStore& store, bool apply);

protected:
    // Builds the "Animated Element Peg" data, a copy of `source`'s
    // animation when one is given.
    AS_BaseLevelElement(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type,
        const AS_CommonPegLevel* source = nullptr);

private:
    // The element peg data of records from file version 54.
    void LoadElementPeg(CPersistentStore& store);
    // The element matrix, or its translation-rotation part, or that part's
    // inverse.
    void ComposeElementMatrix(VS_Matrix& matrix, double frame, PegMatrixKind kind);

    C3DPoint m_pivotPoint;
    C3DPoint m_scalePivotPoint;
    C3DPoint m_thirdPoint;
    int32_t m_elementType = kElementType0;
    UT_SharedPtr<AS_CommonPegLevel> m_elementPeg;
};
