/*
 * Changes one property of a camera and returns a command that puts the old value back. The kind
 * selects which fields of the data record count: DataFits checks them, Execute reads the old
 * values into a second record, applies the new ones and sends a notice. Duration changes alternate
 * between a plain kind, which re-times the field-of-view curve, and a restore kind, which copies
 * back a saved curve. The camera is looked up in the current scene, so RestoreContext must have
 * made the right scene current.
 */
#include "DC_UpdateCameraCommand.h"

#include "AS_CameraLevelObj.h"
#include "DC_SceneCommandUtils.h"

#include <string_view>

using namespace DC_SceneCommandUtils;

namespace {

// Indexed by the kind, so the entries must keep the order of the enum. An empty entry gives an
// empty label.
constexpr std::string_view kLabels[DC_UpdateCameraCommand::kKindCount] = {
    "IDS_SC_MOVE_CAMERA",
    "IDS_SC_RENAME_CAMERA",
    "IDS_SC_RESIZE_CAMERA",
    "IDS_SC_RESIZE_CAMERA",
    "IDS_SC_ZOOM_CAMERA",
    "",
    "IDS_SC_CHANGE_DURATION",
    "IDS_SC_CHANGE_DURATION",
    "IDS_SC_CHANGE_DURATION",
    "IDS_SC_CHANGE_DURATION",
};

std::unique_ptr<CFunctionBase> CopyOf(const CFunctionBase* curve)
{
    return curve ? std::unique_ptr<CFunctionBase>(curve->Duplicate(true)) : nullptr;
}

// The camera's curve takes the keys of `source`.
void CopyCurve(AS_CameraLevelObj& camera, const CFunctionBase& source)
{
    // An existing curve is overwritten in place, so pointers to it stay valid; only a camera
    // without one gets a new duplicate.
    if (CFunctionBase* curve = camera.GetFOVFunction())
        curve->MakeCopy(&source, true);
    else
        camera.GetFOVFunctionBox()->SetFunction(source.Duplicate(true));
}

void ChangeCurveDuration(AS_CameraLevelObj& camera, int32_t duration, bool stretch, bool atStart)
{
    // The cast to 16 bits loses nothing, because DataFits has limited the duration to 0 through
    // 32767.
    if (CFunctionBase* curve = camera.GetFOVFunction())
        curve->ChangeDuration(static_cast<int16_t>(duration), false, stretch, atStart);
}

} // namespace

// Written out because the curve is held by a unique pointer, which cannot be copied; each record
// gets a duplicate of its own.
DC_UpdateCameraCommand::stCAMERA_DATA_t::stCAMERA_DATA_t(const stCAMERA_DATA_t& other)
    : m_value1(other.m_value1)
    , m_value2(other.m_value2)
    , m_value3(other.m_value3)
    , m_value4(other.m_value4)
    , m_integer1(other.m_integer1)
    , m_integer2(other.m_integer2)
    , m_flag1(other.m_flag1)
    , m_flag2(other.m_flag2)
    , m_name(other.m_name)
    , m_function(CopyOf(other.m_function.get()))
{ }

DC_UpdateCameraCommand::stCAMERA_DATA_t& DC_UpdateCameraCommand::stCAMERA_DATA_t::operator=(
    const stCAMERA_DATA_t& other)
{
    // The temporary has to bind to a move assignment. If this were the only assignment operator,
    // the line would call itself without end.
    if (this != &other)
        *this = stCAMERA_DATA_t(other);
    return *this;
}

DC_UpdateCameraCommand::DC_UpdateCameraCommand(CAnimationSetObj* set, DopeSheetLevelId camera, enCameraDataType kind,
    stCAMERA_DATA_t data, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_levelId(camera)
    , m_kind(kind)
    , m_data(std::move(data))
    , m_sceneId(scene)
{ }

DC_UpdateCameraCommand::~DC_UpdateCameraCommand() = default;

void DC_UpdateCameraCommand::RestoreContext()
{
    RestoreScene(m_animationSet, m_sceneId);
}

UT_String DC_UpdateCameraCommand::GetLabel() const
{
    return m_kind >= 0 && m_kind < kKindCount ? Label(kLabels[m_kind]) : UT_String();
}

bool DC_UpdateCameraCommand::ValidName(const UT_String& name) const
{
    return DC_SceneCommandUtils::ValidName(m_animationSet, name);
}

bool DC_UpdateCameraCommand::DataFits() const
{
    const stCAMERA_DATA_t& d = m_data;
    switch (m_kind) {
    case kMove:
        return AllFinite({d.m_value1, d.m_value2, d.m_value3});
    case kRename:
        return ValidName(d.m_name);
    case kHeight:
    case kWidth:
        // The views divide by the frame's size.
        return AllFinite({d.m_value4}) && d.m_value4 > 0.0;
    case kFieldOfView:
        return AllFinite({d.m_value4});
    case kStartFrame:
        return IsFrame(d.m_integer1);
    case kDuration:
        return IsDuration(d.m_integer1);
    // Execute dereferences the saved curve for the restore kinds, so a record without one must be
    // stopped here.
    case kRestoreDuration:
        return IsDuration(d.m_integer1) && d.m_function;
    case kStartAndDuration:
        return IsDuration(d.m_integer1) && IsFrame(d.m_integer2);
    case kRestoreStartAndDuration:
        return IsDuration(d.m_integer1) && IsFrame(d.m_integer2) && d.m_function;
    case kKindCount:
        break;
    }
    return false;
}

UT_Command* DC_UpdateCameraCommand::Execute()
{
    AS_CameraLevelObj* camera = FindCamera(m_animationSet, m_levelId);
    if (!camera || !DataFits())
        return NothingChanged();
    const stCAMERA_DATA_t& d = m_data;
    stCAMERA_DATA_t r;
    enCameraDataType reverseKind = m_kind;
    // Reverses carry the camera's own duration, which a constant field of
    // view keeps although its range reads 0.
    r.m_integer1 = camera->GetCameraRange();
    // The flags go along through the restore command, so that a redo stretches the curve and picks
    // its end just as the first run did.
    r.m_flag1 = d.m_flag1;
    r.m_flag2 = d.m_flag2;
    switch (m_kind) {
    case kMove:
        r.m_value1 = camera->GetX();
        r.m_value2 = camera->GetY();
        r.m_value3 = camera->GetZ();
        camera->SetPosition(d.m_value1, d.m_value2, d.m_value3);
        break;
    case kRename:
        r.m_name = camera->GetLevelName();
        camera->SetLevelName(d.m_name);
        break;
    case kHeight:
        r.m_value4 = camera->GetHeight();
        camera->SetHeight(d.m_value4);
        break;
    case kWidth:
        r.m_value4 = camera->GetWidth();
        camera->SetWidth(d.m_value4);
        break;
    // The constant value, the switch between constant and curve, and the curve are saved together,
    // since all three may change here. The value is clipped before it is set, so the camera can
    // end up with another one than was asked for.
    case kFieldOfView:
        r.m_flag1 = camera->IsConstantFOV();
        r.m_value4 = camera->GetConstantFOV();
        r.m_function = CopyOf(camera->GetFOVFunction());
        camera->SetConstantFOVValue(AS_CameraLevelObj::ClipFOV(d.m_value4));
        camera->SetConstantFOV(d.m_flag1);
        if (d.m_function)
            CopyCurve(*camera, *d.m_function);
        break;
    case kStartFrame:
        r.m_integer1 = camera->GetStartFrame();
        camera->SetStartFrame(d.m_integer1);
        break;
    case kDuration:
    case kStartAndDuration:
        // Re-timing may not be reversible on the keys, so undo restores a copy of the curve. Going
        // from 24 to 48 frames, the reverse is a restore holding 24 and the old curve, and its own
        // reverse is a plain change holding 48.
        reverseKind = m_kind == kDuration ? kRestoreDuration : kRestoreStartAndDuration;
        r.m_integer2 = camera->GetStartFrame();
        r.m_function = CopyOf(camera->GetFOVFunction());
        if (m_kind == kStartAndDuration)
            camera->SetStartFrame(d.m_integer2);
        camera->SetCameraRange(d.m_integer1);
        ChangeCurveDuration(*camera, d.m_integer1, d.m_flag1, d.m_flag2);
        break;
    case kRestoreDuration:
    case kRestoreStartAndDuration:
        reverseKind = m_kind == kRestoreDuration ? kDuration : kStartAndDuration;
        r.m_integer2 = camera->GetStartFrame();
        if (m_kind == kRestoreStartAndDuration)
            camera->SetStartFrame(d.m_integer2);
        // No re-timing here: the saved curve already has the keys that belong to this duration.
        camera->SetCameraRange(d.m_integer1);
        CopyCurve(*camera, *d.m_function);
        break;
    case kKindCount:
        break;
    }
    SendNotice(m_animationSet, camera, AS_DopeSheetUpdateData::kCameraMoved);
    return new DC_UpdateCameraCommand(m_animationSet, m_levelId, reverseKind, std::move(r), m_sceneId);
}
