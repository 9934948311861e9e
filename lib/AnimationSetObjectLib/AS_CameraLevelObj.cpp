/*
 * Keeps a camera's position, frame size and field of view, and moves them between memory, saved
 * records and drag data. One private pair of methods writes and reads the camera record, and
 * loading, storing, property drags and drops all go through it. The field of view is either one
 * constant angle or a curve held in a function box, and the constant flag decides which one is
 * read. Copies come in two forms: a duplicate gets its own shared-level data, while a clone keeps
 * using the source's.
 */
#include "AS_CameraLevelObj.h"

#include "AS_CommonCameraLevel.h"
#include "AS_RecordValues.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "CSpline.h"
#include "DB_ClassIds.h"
#include "DD_DataVersion.h"
#include "DD_DragDataStore.h"
#include "DD_DragMode.h"
#include "DD_DragOffset.h"
#include "SPO_ScenePreferences.h"
#include "SP_Cube.h"
#include "UT_Coordinate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

template <> const uint16_t CPersistentType<AS_CameraLevelObj>::s_id = DB_ClassId::AS_CameraLevelObj;
static CPersistentType<AS_CameraLevelObj> s_cameraType(DB_ClassName::AS_CameraLevelObj);

namespace {

constexpr int kDefaultRange = 10;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr double kDefaultFOV = 30.0;
// A new camera stands this many front-back units in front of the scene.
constexpr double kDefaultFrontBack = 12.0;

// One provider serves all cameras. While it is null, GetBoundingCube returns the cube just as
// Reset left it.
AS_CameraLevelObj::BoundingCubeProvider s_cubeProvider = nullptr;

double DefaultZ()
{
    UT_Coordinate coordinate;
    coordinate.SetValue(kDefaultFrontBack, UT_Coordinate::kFrontBackFields);
    return coordinate.GetValue(UT_Coordinate::kWorldUnits);
}

// A flat 30-degree curve over the range.
CFunctionBase* MakeFOVFunction(int range)
{
    // With no frames there is nothing to place a point on, so the spline carries only its constant
    // value.
    if (range <= 0)
        return new CSpline(static_cast<float>(kDefaultFOV));
    if (range == 1)
        return new CSpline(static_cast<float>(kDefaultFOV), 0, kDefaultFOV);
    // Points are placed by 16-bit frame number, so the last one is capped at 32767. A range of 10
    // puts points at frames 0 and 9; a range of 40000 puts the second at 32767, not 39999.
    const auto last = static_cast<int16_t>(std::min(range - 1, int(std::numeric_limits<int16_t>::max())));
    return new CSpline(static_cast<float>(kDefaultFOV), 0, kDefaultFOV, last, kDefaultFOV,
        SPO_ScenePreferences::UseLinearSpline());
}


// Clamping comes before the cast because converting a double outside the range of int is
// undefined. 640.9 gives 640 and 1e12 gives the largest int.
int Truncated(double value)
{
    return static_cast<int>(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
        double(std::numeric_limits<int>::max())));
}

} // namespace

void AS_CameraLevelObj::SetBoundingCubeProvider(BoundingCubeProvider provider)
{
    s_cubeProvider = provider;
}

AS_CameraLevelObj::AS_CameraLevelObj()
    : AS_ClonableLevel(nullptr, DopeSheetLevelId(), kCameraLevel)
{
    InitializeCamera(kDefaultRange, kDefaultWidth, kDefaultHeight);
}

AS_CameraLevelObj::AS_CameraLevelObj(
    AS_CommonCameraLevel* common, DopeSheetLevelId id, int range, int width, int height)
    : AS_ClonableLevel(common, id, kCameraLevel)
{
    InitializeCamera(range, width, height);
}

AS_CameraLevelObj::~AS_CameraLevelObj() = default;

AS_CameraLevelObj* AS_CameraLevelObj::BuildCamera(
    const UT_String& name, const DopeSheetLevelId& id, int range, int width, int height)
{
    // The shared data takes its id from the level's own id, so a newly built camera and its common
    // level start out with matching numbers.
    return new AS_CameraLevelObj(new AS_CommonCameraLevel(name, AS_CommonLevelId(id)), id, range, width, height);
}

AS_CameraLevelObj* AS_CameraLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    return BuildCamera(name, id, kDefaultRange, 0, 0);
}

// Overwrites every camera field, the curve included. The range is clamped first because the curve
// is built from m_range, not from the argument.
void AS_CameraLevelObj::InitializeCamera(int range, int width, int height)
{
    m_startFrame = 0;
    m_range = std::clamp(range, 0, kMaxRange);
    m_x = 0.0;
    m_y = 0.0;
    m_z = DefaultZ();
    // Only an exact 0 selects the default; a negative size is kept as given.
    m_width = width == 0 ? kDefaultWidth : width;
    m_height = height == 0 ? kDefaultHeight : height;
    m_fovFunction.SetFunction(MakeFOVFunction(m_range));
    m_constantFOV = true;
    m_fov = kDefaultFOV;
}

void AS_CameraLevelObj::StoreCameraRecord(CPersistentStore& store) const
{
    // The order is the record format: height goes before width, and the curve sits between the
    // angle and the start frame. LoadCameraRecord has to read in exactly this order.
    store << m_x << m_y << m_z << m_height << m_width << m_constantFOV << m_fov;
    store.StoreObject(m_fovFunction.GetFunction());
    store << m_startFrame << m_range;
}

// Reads the whole record into locals and assigns members only after the range check. An exception
// on the way therefore leaves the camera as it was, and the unique_ptr frees the loaded curve.
void AS_CameraLevelObj::LoadCameraRecord(CPersistentStore& store)
{
    const double x = AS_ReadFiniteDouble(store);
    const double y = AS_ReadFiniteDouble(store);
    const double z = AS_ReadFiniteDouble(store);
    const double height = AS_ReadFiniteDouble(store);
    const double width = AS_ReadFiniteDouble(store);
    bool constant = true;
    store >> constant;
    const double fov = AS_ReadFiniteDouble(store);
    std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
    int32_t start = 0;
    int32_t range = 0;
    store >> start >> range;
    if (range < 0 || range > kMaxRange || start < -kMaxRange || start > kMaxRange)
        store.ThrowUnexpectedData();
    m_x = x;
    m_y = y;
    m_z = z;
    m_height = height;
    m_width = width;
    m_constantFOV = constant;
    m_fov = fov;
    // Another kind of object leaves the function in hand.
    if (auto* function = dynamic_cast<CFunctionBase*>(object.get())) {
        // The box takes over the function here, so the unique_ptr must let go first or it would
        // delete the object at the end of the scope.
        object.release();
        m_fovFunction.SetFunction(function);
    }
    m_startFrame = start;
    m_range = range;
}

void AS_CameraLevelObj::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    LoadCameraRecord(store);
}

void AS_CameraLevelObj::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    StoreCameraRecord(store);
}

void AS_CameraLevelObj::StoreWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    StoreCameraRecord(store);
}

void AS_CameraLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    LoadCameraRecord(store);
}

int AS_CameraLevelObj::Range() const
{
    // The stored range survives while the angle is constant, so switching back to the animated
    // curve restores the old length.
    return m_constantFOV ? 0 : m_range;
}

int AS_CameraLevelObj::FirstFrame() const
{
    return m_startFrame;
}

int AS_CameraLevelObj::LastFrame() const
{
    // With start 5 and range 10 this is 15 for an animated camera and 5 for a constant one.
    return FirstFrame() + Range();
}

// Copies the content whatever the flag says. The sizes passed to the constructor are truncated to
// int, but CloneData then restores the exact doubles.
AS_ClonableLevel* AS_CameraLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool)
{
    auto* common
        = new AS_CommonCameraLevel(name, AS_CommonLevelId(id), dynamic_cast<AS_CommonCameraLevel*>(GetCommon()));
    auto* camera = new AS_CameraLevelObj(common, id, m_range, Truncated(m_width), Truncated(m_height));
    camera->CloneData(this);
    return camera;
}

// Shares the source's common level instead of making one. Without content, the new camera keeps
// the constructor's defaults and the truncated frame size.
AS_ClonableLevel* AS_CameraLevelObj::Clone(const DopeSheetLevelId& id, bool withContent)
{
    auto* camera = new AS_CameraLevelObj(
        dynamic_cast<AS_CommonCameraLevel*>(GetCommon()), id, m_range, Truncated(m_width), Truncated(m_height));
    CloneCore(camera);
    if (withContent)
        camera->CloneData(this);
    return camera;
}

void AS_CameraLevelObj::CloneData(AS_CameraLevelObj* source)
{
    if (!source)
        return;
    // The base call copies from its object into its argument, the opposite direction to this
    // method, hence the call on source.
    source->AS_DopeSheetLevelObj::CloneData(this);
    PropertyCopy(source);
}

void AS_CameraLevelObj::PropertyCopy(const AS_CameraLevelObj* source)
{
    if (!source || source == this)
        return;
    m_x = source->m_x;
    m_y = source->m_y;
    m_z = source->m_z;
    m_height = source->m_height;
    m_width = source->m_width;
    m_constantFOV = source->m_constantFOV;
    m_fov = source->m_fov;
    m_startFrame = source->m_startFrame;
    m_range = source->m_range;
    // Each camera needs its own curve, so the function is duplicated. A source without one leaves
    // this camera's curve in place.
    if (const CFunctionBase* function = source->GetFOVFunction())
        m_fovFunction.SetFunction(function->Duplicate(true));
}

double AS_CameraLevelObj::ClipFOV(double angle)
{
    return std::clamp(angle, kMinFOV, kMaxFOV);
}

double AS_CameraLevelObj::GetFOVValueAt(double frame) const
{
    const CFunctionBase* function = GetFOVFunction();
    // The curve counts from the camera's start: with start 5, scene frame 8 reads the curve at 3.
    // m_fov may hold any number, as limits are applied only on reading; 200 comes out as 150.
    const double value = m_constantFOV || !function ? m_fov : function->ValueAt(frame - FirstFrame());
    // A damaged value still gives a usable projection.
    return std::isfinite(value) ? ClipFOV(value) : kDefaultFOV;
}

void AS_CameraLevelObj::GetBoundingCube(SP_Cube& cube, int frame, int viewType)
{
    cube.Reset();
    if (s_cubeProvider)
        s_cubeProvider(*this, cube, frame, viewType);
}

void AS_CameraLevelObj::CreateLevelProperties(CPersistentStore& store) const
{
    StoreCameraRecord(store);
}

std::unique_ptr<DD_DragDataStore> AS_CameraLevelObj::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    // The base properties go in before the camera record, the order in which DropProperties takes
    // them out.
    CreateDragProperties(data.get());
    StoreCameraRecord(data->GetStore());
    return data;
}

void AS_CameraLevelObj::DropProperties(DD_DragDataStore* data, bool)
{
    if (!data)
        return;
    CPersistentStore& store = data->GetStore();
    // The base properties are read but held back until the camera record has loaded. If that load
    // throws, neither part has been applied.
    const DroppedProperties base = ReadDroppedProperties(store);
    DropProperties(store);
    ApplyDroppedProperties(base, false);
}

void AS_CameraLevelObj::DropProperties(CPersistentStore& store)
{
    DD_RequireKnownDataVersion(store);
    LoadCameraRecord(store);
}

std::unique_ptr<CPersistentObjBase> AS_CameraLevelObj::CreateSequence(
    int32_t first, int32_t, DB_RegisterObjList&, const DD_DragMode& mode, const AS_DopeSheetId&, DD_DragBmpList*)
{
    if (mode.IsUndoSnapshot())
        return nullptr;
    // A camera starting at 12, dragged from frame 10, carries offset 2; dropped at frame 20 it
    // starts at 22.
    return std::make_unique<DD_DragOffset>(m_startFrame - first);
}

bool AS_CameraLevelObj::DropSequence(int32_t first, int32_t, CPersistentObjBase& sequence, const DD_DropMode&,
    DD_SharedCellsBankList&, DB_RegisterObjList&, bool, const AS_DopeSheetId&, AS_SPCompositionOrder&,
    CAnimationSetObj*, UT_ComplexCommand*)
{
    // Kept to the frames a record may carry, so the camera stores and reads
    // back.
    const auto* offset = dynamic_cast<const DD_DragOffset*>(&sequence);
    // Added in 64 bits because two large 32-bit frames could overflow before the clamp below.
    const int64_t start = offset ? int64_t(first) + offset->GetStartOffset() : int64_t(m_startFrame) + first;
    m_startFrame = static_cast<int32_t>(std::clamp<int64_t>(start, -kMaxRange, kMaxRange));
    return true;
}
