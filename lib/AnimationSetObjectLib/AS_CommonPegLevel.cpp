#include "AS_CommonPegLevel.h"

#include "AS_RecordValues.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "C3DInterpolation.h"
#include "CCatmullCurve.h"
#include "CDiscretized3DCurve.h"
#include "CFunctionBase.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "CSpline.h"
#include "CVelocityBased.h"
#include "DB_ClassIds.h"
#include "SPO_ScenePreferences.h"
#include "SP_FunctionAccessor.h"
#include "VS_Matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

template <> const uint16_t CPersistentType<AS_CommonPegLevel>::s_id = DB_ClassId::AS_CommonPegLevel;
static CPersistentType<AS_CommonPegLevel> s_commonPegLevelType(DB_ClassName::AS_CommonPegLevel);

namespace {

// Record versions.
constexpr int32_t kLastLevelIdVersion = 31;
constexpr int32_t kFirstSkewVersion = 52;
constexpr int32_t kLastSkewUpgradeVersion = 53;
constexpr int32_t kFirstReservedFlagVersion = 57;

// Curves are keyed in 16-bit frames.
int16_t LastKeyFrame(int duration)
{
    return static_cast<int16_t>(std::clamp(duration - 1, 0, int(std::numeric_limits<int16_t>::max())));
}

// A flat curve of `value` over `duration` frames with the keys the
// preferences ask for.
CFunctionBase* MakeCurve(float value, double first, double last, int duration, bool constantKeys)
{
    CSpline* curve = nullptr;
    if (duration <= 0)
        curve = new CSpline(value);
    else if (duration == 1)
        curve = new CSpline(value, 0, first);
    else
        curve = new CSpline(value, 0, first, LastKeyFrame(duration), last, SPO_ScenePreferences::UseLinearSpline());
    if (constantKeys) {
        for (const auto& key : curve->GetPointList())
            curve->SetConstantKeyFrame(key->GetPointNumber(), true);
    }
    return curve;
}

void MarkConstant(C3DFunction* path, bool constantKeys)
{
    if (!constantKeys)
        return;
    for (const auto& key : path->GetPointList())
        key->m_constant = true;
}

// Reads one framed function; one of another kind is dropped and the box
// keeps what it had.
void LoadCurve(CPersistentStore& store, CFunctionBox& box)
{
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    if (auto* curve = dynamic_cast<CFunctionBase*>(object.get())) {
        object.release();
        box.SetFunction(curve);
    }
}

void LoadPath(CPersistentStore& store, C3DFunctionBox& box)
{
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    if (auto* path = dynamic_cast<C3DFunction*>(object.get())) {
        object.release();
        box.SetFunction(path);
    }
}

// Key frames of every function, truncated to integers.
template <class Visit> void ForEachKeyFrame(const AS_CommonPegLevel::Attributes& a, bool withVelocity, Visit visit)
{
    const CFunctionBase* curves[] = {a.m_rotation.GetFunction(), a.m_scaleEW.GetFunction(),
        a.m_scaleNS.GetFunction(), a.m_skew.GetFunction(), withVelocity ? a.m_velocity.GetFunction() : nullptr};
    for (const CFunctionBase* curve : curves) {
        if (!curve)
            continue;
        for (const auto& key : curve->GetPointList())
            visit(static_cast<int>(key->GetFrame()));
    }
    const C3DFunction* paths[] = {a.m_pivot.GetFunction(), a.m_motionPath.GetFunction()};
    for (const C3DFunction* path : paths) {
        if (!path)
            continue;
        for (const auto& key : path->GetPointList())
            visit(static_cast<int>(key->m_frame));
    }
}

} // namespace

AS_CommonPegLevel::Attributes& AS_CommonPegLevel::Attributes::operator=(Attributes& source)
{
    if (this == &source)
        return *this;
    m_duration = source.m_duration;
    m_empty = source.m_empty;
    m_rotation.SetFunction(source.m_rotation.ReleaseFunction());
    m_scaleNS.SetFunction(source.m_scaleNS.ReleaseFunction());
    m_scaleEW.SetFunction(source.m_scaleEW.ReleaseFunction());
    m_skew.SetFunction(source.m_skew.ReleaseFunction());
    m_velocity.SetFunction(source.m_velocity.ReleaseFunction());
    m_motionPath.SetFunction(source.m_motionPath.ReleaseFunction());
    m_pivot.SetFunction(source.m_pivot.ReleaseFunction());
    m_velocityScalingLink = source.m_velocityScalingLink;
    m_staticScale = source.m_staticScale;
    m_staticSkew = source.m_staticSkew;
    m_staticRotation = source.m_staticRotation;
    m_proportionalScaling = source.m_proportionalScaling;
    m_pivotAppliesToScaling = source.m_pivotAppliesToScaling;
    m_valid = source.m_valid;
    FillMissingFunctions();
    InitFunctionConnections();
    return *this;
}

void AS_CommonPegLevel::Attributes::InitFunctionConnections()
{
    if (auto* path = dynamic_cast<CCatmullCurve*>(m_motionPath.GetFunction()))
        path->SetVelocity(&m_velocity);
    for (CFunctionBox* box : {&m_scaleNS, &m_scaleEW}) {
        if (auto* scale = dynamic_cast<CVelocityBased*>(box->GetFunction()))
            scale->SetReferenceFunction(&m_velocity);
    }
}

void AS_CommonPegLevel::Attributes::FillMissingFunctions()
{
    if (!m_rotation.GetFunction())
        m_rotation.SetFunction(new CSpline(0.0f));
    if (!m_scaleNS.GetFunction())
        m_scaleNS.SetFunction(new CSpline(1.0f));
    if (!m_scaleEW.GetFunction())
        m_scaleEW.SetFunction(new CSpline(1.0f));
    if (!m_skew.GetFunction())
        m_skew.SetFunction(new CSpline(0.0f));
    if (!m_velocity.GetFunction())
        m_velocity.SetFunction(new CSpline(0.0f));
    if (!m_motionPath.GetFunction())
        m_motionPath.SetFunction(new CCatmullCurve(C3DPoint(), &m_velocity));
    if (!m_pivot.GetFunction())
        m_pivot.SetFunction(new C3DInterpolation(C3DPoint()));
}

AS_CommonPegLevel::AS_CommonPegLevel()
{
    InitializePegCommon(0, true);
}

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, int duration)
    : AS_CommonLevel(name, id)
{
    InitializePegCommon(duration, true);
}

AS_CommonPegLevel::AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonPegLevel* source)
    : AS_CommonLevel(name, id)
{
    if (!source) {
        InitializePegCommon(0, true);
        return;
    }
    InitializePegCommon(source->GetPegDuration(), false);
    const Attributes& s = source->m_attributes;
    Attributes& a = m_attributes;
    a.m_rotation.SetFunction(s.m_rotation.GetFunction()->Duplicate(true));
    a.m_scaleNS.SetFunction(s.m_scaleNS.GetFunction()->Duplicate(true));
    a.m_scaleEW.SetFunction(s.m_scaleEW.GetFunction()->Duplicate(true));
    a.m_skew.SetFunction(s.m_skew.GetFunction()->Duplicate(true));
    a.m_velocity.SetFunction(s.m_velocity.GetFunction()->Duplicate(true));
    a.m_motionPath.SetFunction(s.m_motionPath.GetFunction()->Duplicate(true));
    a.m_pivot.SetFunction(s.m_pivot.GetFunction()->Duplicate(true));
    a.m_velocityScalingLink = s.m_velocityScalingLink;
    a.m_staticRotation = s.m_staticRotation;
    a.m_staticScale = s.m_staticScale;
    a.m_staticSkew = s.m_staticSkew;
    a.m_proportionalScaling = s.m_proportionalScaling;
    a.m_pivotAppliesToScaling = s.m_pivotAppliesToScaling;
    a.InitFunctionConnections();
}

AS_CommonPegLevel::~AS_CommonPegLevel() = default;

void AS_CommonPegLevel::InitializePegCommon(int duration, bool create)
{
    Attributes& a = m_attributes;
    a.m_empty = duration < 1 ? 1 : 0;
    a.m_duration = std::max(duration, 0);
    if (create) {
        const bool constant = SPO_ScenePreferences::CreateConstantKeyFrame();
        const int d = a.m_duration;
        a.m_rotation.SetFunction(MakeCurve(0.0f, 0.0, 0.0, d, constant));
        a.m_scaleNS.SetFunction(MakeCurve(1.0f, 1.0, 1.0, d, constant));
        a.m_scaleEW.SetFunction(MakeCurve(1.0f, 1.0, 1.0, d, constant));
        a.m_skew.SetFunction(MakeCurve(0.0f, 0.0, 0.0, d, constant));
        a.m_velocity.SetFunction(MakeCurve(0.0f, 0.0, 100.0, d, false));
        const C3DPoint origin;
        C3DFunction* path = nullptr;
        C3DFunction* pivot = nullptr;
        if (d <= 0) {
            path = new CCatmullCurve(origin, &a.m_velocity);
            pivot = new C3DInterpolation(origin);
        } else if (d == 1) {
            path = new CCatmullCurve(origin, 0, origin, &a.m_velocity);
            pivot = new C3DInterpolation(origin, 0, origin);
        } else {
            path = new CCatmullCurve(origin, 0, origin, LastKeyFrame(d), origin, &a.m_velocity, false);
            pivot = new C3DInterpolation(origin, 0, origin, LastKeyFrame(d), origin, false);
        }
        MarkConstant(path, constant);
        MarkConstant(pivot, constant);
        a.m_motionPath.SetFunction(path);
        a.m_pivot.SetFunction(pivot);
        a.InitFunctionConnections();
    }
    a.m_velocityScalingLink = false;
    a.m_staticRotation = 0.0;
    a.m_staticScale = C2DPoint(1.0, 1.0);
    a.m_staticSkew = 0.0;
    a.m_proportionalScaling = false;
    a.m_pivotAppliesToScaling = false;
    m_boundingCubeValid = false;
}

void AS_CommonPegLevel::SetPegDuration(int duration)
{
    m_attributes.m_duration = duration;
    m_attributes.m_empty = duration <= 0 ? 1 : 0;
}

void AS_CommonPegLevel::SetPegRotationAngle(CFunctionBase* function)
{
    m_attributes.m_rotation.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegScaleNS(CFunctionBase* function)
{
    m_attributes.m_scaleNS.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegScaleEW(CFunctionBase* function)
{
    m_attributes.m_scaleEW.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegSkewingAngle(CFunctionBase* function)
{
    m_attributes.m_skew.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegVelocity(CFunctionBase* function)
{
    m_attributes.m_velocity.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegPivotPoint(C3DFunction* function)
{
    m_attributes.m_pivot.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPegMotionPath(C3DFunction* function)
{
    m_attributes.m_motionPath.SetFunction(function);
    m_attributes.InitFunctionConnections();
}

void AS_CommonPegLevel::SetPivotAppliesToScaling(bool on)
{
    m_attributes.m_pivotAppliesToScaling = on;
}

void AS_CommonPegLevel::SetConstantPivot(const C3DPoint& point)
{
    C3DFunction* pivot = GetPegPivotPoint();
    if (!pivot)
        return;
    for (const auto& key : pivot->GetPointList())
        key->m_position = point;
    pivot->MakeDirty();
    pivot->DiscretizeCurve(false);
}

void AS_CommonPegLevel::CreateFrames(int at, int count)
{
    if (count == 0)
        return;
    Attributes& a = m_attributes;
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity})
        SP_FunctionAccessor(box->GetFunction()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(a.m_pivot.GetFunction()).OffsetPoints(at, count);
    SP_3DFunctionAccessor(a.m_motionPath.GetFunction()).OffsetPoints(at, count);
}

void AS_CommonPegLevel::shiftAllKeyFrames(int count)
{
    if (count == 0)
        return;
    Attributes& a = m_attributes;
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity}) {
        if (box->GetFunction())
            box->GetFunction()->shiftAllKeyFrames(count);
    }
    for (C3DFunctionBox* box : {&a.m_pivot, &a.m_motionPath}) {
        if (box->GetFunction())
            box->GetFunction()->shiftAllKeyFrames(count);
    }
}

void AS_CommonPegLevel::ResequenceFunctions(int duration, bool flag)
{
    Attributes& a = m_attributes;
    a.m_empty = duration <= 0 ? 1 : 0;
    a.m_duration = std::max(duration, 0);
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew}) {
        if (box->GetFunction())
            box->GetFunction()->FixFunctionEnds(duration, false);
    }
    if (a.m_velocity.GetFunction())
        a.m_velocity.GetFunction()->FixFunctionEnds(duration, flag);
    for (C3DFunctionBox* box : {&a.m_pivot, &a.m_motionPath}) {
        if (box->GetFunction())
            box->GetFunction()->FixFunctionEnds(duration);
    }
    for (CFunctionBox* box : {&a.m_rotation, &a.m_scaleNS, &a.m_scaleEW, &a.m_skew, &a.m_velocity})
        SP_FunctionAccessor(box->GetFunction()).Resequence();
    SP_3DFunctionAccessor(a.m_pivot.GetFunction()).Resequence();
    SP_3DFunctionAccessor(a.m_motionPath.GetFunction()).Resequence();
}

bool AS_CommonPegLevel::fixMotionPathLooseKeys(int& last, int n)
{
    C3DFunction* path = GetPegMotionPath();
    return path && path->fixMotionPathLooseKeys(last, n);
}

int AS_CommonPegLevel::DeleteFrames(int from, int count, const AS_PegFrameEdit& mode)
{
    Attributes& a = m_attributes;
    const int duration = a.m_duration;
    if (from >= duration)
        return duration;
    int last = 0;
    if (mode.m_eraseKind == 0 || (from == 0 && mode.IsAllPegFunctions())) {
        CreateFrames(from, -count);
        fixMotionPathLooseKeys(last, -1);
        return std::max(duration - count, from);
    }
    int result = 0;
    auto clearCurve = [&](CFunctionBox& box) {
        if (box.GetFunction())
            result = std::max(result, int(box.GetFunction()->ClearPoints(from, count)));
    };
    const bool all = mode.m_motion && mode.m_rotation && mode.m_scaling;
    if (mode.m_rotation)
        clearCurve(a.m_rotation);
    else
        result = duration;
    if (mode.m_scaling) {
        clearCurve(a.m_scaleNS);
        clearCurve(a.m_scaleEW);
    } else {
        result = duration;
    }
    if (mode.m_skew)
        clearCurve(a.m_skew);
    else
        result = duration;
    if (mode.m_motion) {
        if (C3DFunction* path = a.m_motionPath.GetFunction()) {
            result = std::max(result, int(path->ClearPoints(from, count)));
            if (path->fixMotionPathLooseKeys(last, -1))
                result = std::max(result, last + 1);
        }
    } else {
        result = duration;
    }
    if (mode.m_velocity || all)
        clearCurve(a.m_velocity);
    else
        result = duration;
    if (mode.m_pivotPath || all) {
        if (C3DFunction* pivot = a.m_pivot.GetFunction())
            result = std::max(result, int(pivot->ClearPoints(from, count)));
    } else {
        result = duration;
    }
    return result;
}

int AS_CommonPegLevel::getNextKey(int frame, bool withVelocity) const
{
    int next = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) {
        if (key >= frame && (next < 0 || key < next))
            next = key;
    });
    return next;
}

int AS_CommonPegLevel::getRelativeLastFrameWithKeyFrame(bool withVelocity) const
{
    int last = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) { last = std::max(last, key); });
    return last;
}

int AS_CommonPegLevel::getRelativeFirstFrameWithKeyFrame(bool withVelocity) const
{
    int first = -1;
    ForEachKeyFrame(m_attributes, withVelocity, [&](int key) {
        if (first < 0 || key < first)
            first = key;
    });
    return first;
}

void AS_CommonPegLevel::RecalcBoundingCube(const VS_Matrix& matrix)
{
    m_boundingCube.Reset();
    if (C3DFunction* path = GetPegMotionPath()) {
        path->DiscretizeCurve(false);
        const CDiscretized3DCurve& samples = path->GetDiscretizedCurve();
        for (int i = 0; i < samples.GetSampleCount(); ++i) {
            const C3DPoint& p = samples.PointAt(i).position;
            m_boundingCube.ExtendToInclude(matrix.TransformVector(VS_Vector(p.GetX(), p.GetY(), p.GetZ())));
        }
    }
    m_boundingCubeValid = true;
}

void AS_CommonPegLevel::GetBoundingCube(SP_Cube& cube, const VS_Matrix& matrix)
{
    RecalcBoundingCube(matrix);
    cube = m_boundingCube;
}

void AS_CommonPegLevel::Store(CPersistentStore& store) const
{
    AS_CommonLevel::Store(store);
    PropertyStore(store);
}

void AS_CommonPegLevel::Load(CPersistentStore& store)
{
    AS_CommonLevel::Load(store);
    PropertyLoad(store, false);
}

void AS_CommonPegLevel::CreateLevelProperties(CPersistentStore& store) const
{
    StoreLevelProperties(store);
    PropertyStore(store);
}

void AS_CommonPegLevel::DropLevelProperties(CPersistentStore& store, bool)
{
    AS_CommonLevel::LoadLevelProperties(store);
    PropertyLoad(store, true);
}

void AS_CommonPegLevel::CopyDroppedPeg()
{
    m_attributes = m_droppedAttributes;
    m_boundingCubeValid = false;
}

void AS_CommonPegLevel::PropertyStore(CPersistentStore& store) const
{
    // Each field is written only in the versions that read it, so a record
    // written for an older version reads back whole.
    const Attributes& a = m_attributes;
    const int32_t version = store.GetFileVersion();
    store << a.m_duration;
    store.StoreObject(a.m_rotation.GetFunction());
    store.StoreObject(a.m_scaleNS.GetFunction());
    store.StoreObject(a.m_scaleEW.GetFunction());
    if (version >= kFirstSkewVersion)
        store.StoreObject(a.m_skew.GetFunction());
    store.StoreObject(a.m_velocity.GetFunction());
    store.StoreObject(a.m_motionPath.GetFunction());
    store.StoreObject(a.m_pivot.GetFunction());
    store << a.m_velocityScalingLink;
    a.m_staticScale.Store(store);
    store << a.m_staticRotation;
    if (version >= kFirstSkewVersion)
        store << a.m_staticSkew;
    store << a.m_proportionalScaling;
    if (version <= kLastLevelIdVersion)
        store << int32_t(GetId());
    store << a.m_pivotAppliesToScaling;
    if (version >= kFirstReservedFlagVersion)
        store << false;
}

void AS_CommonPegLevel::PropertyLoad(CPersistentStore& store, bool intoDropped)
{
    Attributes& a = intoDropped ? m_droppedAttributes : m_attributes;
    const int32_t version = store.GetFileVersion();
    int32_t duration = 0;
    store >> duration;
    if (duration > kMaxDuration)
        store.ThrowUnexpectedData();
    a.m_duration = std::max(duration, 0);
    a.m_empty = duration <= 0 ? 1 : 0;
    LoadCurve(store, a.m_rotation);
    LoadCurve(store, a.m_scaleNS);
    LoadCurve(store, a.m_scaleEW);
    bool skewRead = false;
    if (version >= kFirstSkewVersion) {
        LoadCurve(store, a.m_skew);
        skewRead = true;
    }
    LoadCurve(store, a.m_velocity);
    LoadPath(store, a.m_motionPath);
    LoadPath(store, a.m_pivot);
    store >> a.m_velocityScalingLink;
    a.m_staticScale.Load(store);
    a.m_staticRotation = AS_ReadFiniteDouble(store);
    a.m_staticSkew = version >= kFirstSkewVersion ? AS_ReadFiniteDouble(store) : 0.0;
    store >> a.m_proportionalScaling;
    if (version <= kLastLevelIdVersion) {
        int32_t levelId = 0;
        store >> levelId;
    }
    store >> a.m_pivotAppliesToScaling;
    if (version >= kFirstReservedFlagVersion) {
        bool reserved = false;
        store >> reserved;
    }
    // Skew curves of these versions were written before skew was kept in
    // step with the duration: one of another length is replaced by a flat
    // one.
    if (version <= kLastSkewUpgradeVersion) {
        const bool keep = skewRead && a.m_skew.GetFunction() && a.m_skew.GetFunction()->GetDuration() == a.m_duration;
        if (!keep)
            a.m_skew.SetFunction(MakeCurve(0.0f, 0.0, 0.0, a.m_duration, SPO_ScenePreferences::CreateConstantKeyFrame()));
    }
    a.FillMissingFunctions();
    a.InitFunctionConnections();
    a.m_valid = true;
    if (!intoDropped)
        m_boundingCubeValid = false;
}
