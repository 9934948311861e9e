#include "AS_BaseLevelElement.h"

#include "AS_CommonPegLevel.h"
#include "AS_RecordValues.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_UtilitiesStream.h"
#include "DD_DataVersion.h"
#include "DD_DragDataStore.h"
#include "GR_Box2d.h"
#include "SP_AnimationRevision.h"
#include "SP_Utils.h"
#include "VS_Matrix.h"

#include <cmath>
#include <limits>

namespace {

// From this file version elements keep their animation in peg data of
// their own and their records carry the transformation's properties.
constexpr int32_t kElementPegVersion = 54;

const char16_t* const kElementPegName = u"Animated Element Peg";

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

} // namespace

AS_BaseLevelElement::AS_BaseLevelElement(
    AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type, const AS_CommonPegLevel* source)
    : AS_ClonableLevel(common, id, type)
{
    const UT_String name(kElementPegName);
    if (source)
        m_elementPeg = new AS_CommonPegLevel(name, AS_CommonLevelId(id), source);
    else
        m_elementPeg = new AS_CommonPegLevel(name, AS_CommonLevelId(id), 0);
}

AS_BaseLevelElement::~AS_BaseLevelElement() = default;

void AS_BaseLevelElement::LoadElementPeg(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    if (store.GetFileVersion() < kElementPegVersion)
        return;
    UT_SharedPtr<AS_CommonPegLevel> peg;
    store >> peg;
    // Without its animation the element could not be placed.
    if (!peg)
        store.ThrowUnexpectedData();
    m_elementPeg = peg;
}

void AS_BaseLevelElement::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    AS_ClonableLevel::Load(store);
    LoadElementPeg(store);
}

void AS_BaseLevelElement::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    if (store.GetFileVersion() >= kElementPegVersion)
        store << m_elementPeg;
}

void AS_BaseLevelElement::StoreWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    if (store.GetFileVersion() >= kElementPegVersion)
        store << m_elementPeg;
}

void AS_BaseLevelElement::LoadWithoutCommon(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    AS_ClonableLevel::LoadWithoutCommon(store);
    LoadElementPeg(store);
}

void AS_BaseLevelElement::ClearModifiedFlag(bool) { }

UT_String AS_BaseLevelElement::GetDecoratedLevelName() const
{
    return AS_ClonableLevel::GetDecoratedLevelName();
}

bool AS_BaseLevelElement::CanBuildDisplayList() const
{
    return false;
}

bool AS_BaseLevelElement::GetDrawingPivotAt(int, C3DPoint&)
{
    return false;
}

void AS_BaseLevelElement::ComposeElementMatrix(VS_Matrix& matrix, double frame, PegMatrixKind kind)
{
    ComposePegMatrixAbout(matrix, frame, kind, ToVector(m_scalePivotPoint), ToVector(m_pivotPoint));
}

void AS_BaseLevelElement::GetMatrix(VS_Matrix& matrix, double frame)
{
    ComposeElementMatrix(matrix, frame, PegMatrixKind::kFull);
}

void AS_BaseLevelElement::GetTranslationRotationMatrix(VS_Matrix& matrix, double frame)
{
    ComposeElementMatrix(matrix, frame, PegMatrixKind::kTranslationRotation);
}

void AS_BaseLevelElement::GetInvTranslationRotationMatrix(VS_Matrix& matrix, double frame)
{
    ComposeElementMatrix(matrix, frame, PegMatrixKind::kInverseTranslationRotation);
}

GR_Box2d AS_BaseLevelElement::GetTransformedBBox(int frame, const VS_Matrix& matrix)
{
    // One box for the content and the result, so that an empty one is
    // handed back as it came.
    GR_Box2d result = GetBBox(frame);
    if (result.m_empty)
        return result;
    const double xs[] = {result.m_min.m_x, result.m_max.m_x};
    const double ys[] = {result.m_min.m_y, result.m_max.m_y};
    result = GR_Box2d();
    for (double x : xs) {
        for (double y : ys) {
            double tx = 0.0;
            double ty = 0.0;
            matrix.TransformVector2D(x, y, &tx, &ty);
            result.AddClosed(GR_Point2d(tx, ty));
        }
    }
    return result;
}

void AS_BaseLevelElement::CloneData(AS_BaseLevelElement* target) const
{
    SP_AnimationRevision::Raise();
    if (!target)
        return;
    target->m_pivotPoint = m_pivotPoint;
    target->m_scalePivotPoint = m_scalePivotPoint;
    target->m_elementType = m_elementType;
}

void AS_BaseLevelElement::CloneCore(AS_BaseLevelElement* target)
{
    SP_AnimationRevision::Raise();
    if (!target)
        return;
    AS_DopeSheetLevelObj::CloneCore(target);
    target->ClonePegCore(this);
}

void AS_BaseLevelElement::PropertyStore(CPersistentStore& store) const
{
    C3DPoint().Store(store);
    m_pivotPoint.Store(store);
    m_scalePivotPoint.Store(store);
    m_thirdPoint.Store(store);
    store << int32_t(0) << 0.0 << 1.0 << 1.0 << m_elementType << false;
    if (store.GetFileVersion() >= kElementPegVersion)
        PegPropertyStore(store);
}

void AS_BaseLevelElement::PropertyLoad(CPersistentStore& store, bool dropped, bool apply)
{
    SP_AnimationRevision::Raise();
    C3DPoint legacyOffset;
    legacyOffset.Load(store);
    C3DPoint pivot;
    C3DPoint scalePivot;
    C3DPoint third;
    pivot.Load(store);
    scalePivot.Load(store);
    third.Load(store);
    int32_t legacyValue = 0;
    store >> legacyValue;
    const double legacyRotation = AS_ReadFiniteDouble(store);
    const double legacyScaleNS = AS_ReadFiniteDouble(store);
    const double legacyScaleEW = AS_ReadFiniteDouble(store);
    int32_t elementType = 0;
    bool legacyProportional = false;
    store >> elementType >> legacyProportional;
    const bool hasTransformation = store.GetFileVersion() >= kElementPegVersion;
    if (hasTransformation)
        PegPropertyLoad(store, dropped, apply);
    // The legacy values fold into the transformation, which must still be
    // written and read back: finite, and scales within single precision.
    const double offsets[] = {GetOffsetEW() + legacyOffset.GetX(), GetOffsetNS() + legacyOffset.GetY(),
        GetOffsetFB() + legacyOffset.GetZ(), GetPegStaticRotation() + legacyRotation};
    const double scales[] = {GetPegStaticScaleNS() * legacyScaleNS, GetPegStaticScaleEW() * legacyScaleEW};
    for (const double value : offsets) {
        if (!std::isfinite(value))
            store.ThrowUnexpectedData();
    }
    for (const double value : scales) {
        if (!(std::fabs(value) <= double(std::numeric_limits<float>::max())))
            store.ThrowUnexpectedData();
    }
    // Read whole: only now does the element change.
    m_pivotPoint = pivot;
    m_scalePivotPoint = scalePivot;
    m_thirdPoint = third;
    m_elementType = elementType;
    // Older records kept the element's placement in these fields; newer
    // ones write them neutral.
    SetOffsetEW(GetOffsetEW() + legacyOffset.GetX());
    SetOffsetNS(GetOffsetNS() + legacyOffset.GetY());
    SetOffsetFB(GetOffsetFB() + legacyOffset.GetZ());
    SetPegStaticRotation(GetPegStaticRotation() + legacyRotation);
    SetPegStaticScaleNS(GetPegStaticScaleNS() * legacyScaleNS);
    SetPegStaticScaleEW(GetPegStaticScaleEW() * legacyScaleEW);
    // The switch written here is always false; records that carry the
    // transformation keep the user's switch in the element peg data.
    if (!hasTransformation)
        SetProportionalScaling(legacyProportional);
    // Without a transformation record the loop settings are the defaults:
    // they end as any loaded level's do, or the next load would change them.
    // Dropped properties that are not applied leave the loop alone.
    if (!hasTransformation && apply && GetCommonPegLevel())
        ChangeLoopTypeToFixedLength();
}

void AS_BaseLevelElement::CreateDragProperties(CPersistentStore& store) const
{
    // Written in the versions that read it back.
    if (store.GetFileVersion() >= kElementPegVersion)
        m_elementPeg->CreateLevelProperties(store);
    PropertyStore(store);
}

void AS_BaseLevelElement::CreateDragProperties(DD_DragDataStore* data) const
{
    if (data)
        CreateDragProperties(data->GetStore());
}

void AS_BaseLevelElement::DropProperties(DD_DragDataStore* data, bool apply)
{
    if (data)
        DropProperties(data->GetStore(), apply);
}

void AS_BaseLevelElement::DropProperties(CPersistentStore& store, bool apply)
{
    DD_RequireKnownDataVersion(store);
    try {
        if (store.GetFileVersion() >= kElementPegVersion)
            m_elementPeg->DropLevelProperties(store, apply);
        PropertyLoad(store, true, apply);
    } catch (const DB_Exception&) {
        // Half a drop is none: the animation read is not merged.
        m_elementPeg->DiscardDroppedPeg();
        throw;
    }
}
