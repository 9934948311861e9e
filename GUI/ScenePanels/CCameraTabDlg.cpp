/*
 * Shows and edits a camera's three offsets and its field of view, which is either constant or
 * driven by a function. Refresh copies the current camera into unit-aware members and from there
 * into the edits. When an edit loses focus, its text is read back and compared with the stored
 * value, and a real change is run as a command on the animation set. After each command the tab is
 * refreshed from the model. Members and edits are copied all together by UpdateData, so the order
 * of reading and writing matters throughout.
 */
#include "CCameraTabDlg.h"

#include "AS_CameraLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "SUI_TabSupport.h"
#include "UI_DialogController.h"
#include "UT_FormatMessage.h"
#include "signalBlockerHelper.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include <cmath>
#include <limits>

using namespace SUI_TabSupport;

namespace {

// Toward zero, within the range of int; no number gives 0.
int camTruncated(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up
    // here. Converting a value outside the range of int would be undefined, so 1e12 gives the
    // largest int, while 1920.9 passes on and gives 1920.
    if (!(std::fabs(value) < double(std::numeric_limits<int>::max())))
        return std::isnan(value) ? 0 : (value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max());
    return static_cast<int>(std::trunc(value));
}

} // namespace

CCameraTabDlg::CCameraTabDlg(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{ }

CCameraTabDlg::~CCameraTabDlg() = default;

// Finds the widgets of the finished form by name, so it has to run after the children exist and
// before Refresh fills them.
void CCameraTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetDirectionImage(this, "NS", "icons/SceneUILib/NS_on.png");
    SetDirectionImage(this, "EW", "icons/SceneUILib/EW_on.png");
    SetDirectionImage(this, "FB", "icons/SceneUILib/FB_on.png");
    m_editNS = ConnectEdit(this, "offsetNS");
    m_editEW = ConnectEdit(this, "offsetEW");
    m_editFB = ConnectEdit(this, "offsetFB");
    m_editFOV = ConnectEdit(this, "staticFOV");

    QWidget* box = findChild<QWidget*>(QStringLiteral("buttonGroup"));
    // The group gets a parent either way, the box or the tab itself, and is deleted with it.
    m_modeGroup = new QButtonGroup(box ? static_cast<QObject*>(box) : this);
    // The ids carry the meaning: 0 is a constant field of view and 1 is one driven by a function.
    // Refresh and ChangeFOVType rely on the same numbers.
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("radioButton1")))
        m_modeGroup->addButton(button, 0);
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("radioButton2")))
        m_modeGroup->addButton(button, 1);
    // idClicked reports clicks only, so checking a button from code does not start a command.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &CCameraTabDlg::OnChangeFOVType);

    m_offsetEW.SetUnit(UT_Coordinate::kEastWestFields);
    m_offsetNS.SetUnit(UT_Coordinate::kNorthSouthFields);
    m_offsetFB.SetUnit(UT_Coordinate::kFrontBackFields);
    for (GUT_Coordinate* value : {&m_offsetEW, &m_offsetNS, &m_offsetFB})
        value->InputValue(UT_String("0.00"));
    m_staticAngle.SetUnit(UT_Angle::kDegrees);
    m_staticAngle.InputValue(UT_String("0.00"));

    UpdateFieldUnits();
    m_staticAngle.ShowUnit(true);
    UI_DialogController::CorrectCustomFont(this);
}

void CCameraTabDlg::UpdateFieldUnits()
{
    ApplyCoordinateUnits({&m_offsetEW}, {&m_offsetNS}, {&m_offsetFB});
    ApplyAngleUnit(m_staticAngle);
}

// Looks the camera up by its id each time instead of keeping a pointer, which could outlive the
// level. The result is null if the level is gone or is not a camera.
AS_CameraLevelObj* CCameraTabDlg::Camera() const
{
    return dynamic_cast<AS_CameraLevelObj*>(FindLevel(Project(m_animationSet), m_cameraId));
}

void CCameraTabDlg::Refresh()
{
    AS_CameraLevelObj* camera = AS_GlobalCellIteratorObservable().GetCurrentCameraLevelPtr();
    if (!camera)
        return;
    // Later edits go to the camera with this id, the one whose values are on display.
    m_cameraId = camera->GetLevelId();
    UpdateFieldUnits();
    SetName(camera->GetDecoratedLevelName());
    SetResolution(camTruncated(camera->GetWidth()), camTruncated(camera->GetHeight()));
    // Each of these setters rewrites all the edits, so text typed but not yet committed is
    // replaced by the model's values.
    SetOffsetNS(camera->GetY());
    SetOffsetEW(camera->GetX());
    SetOffsetFB(camera->GetZ());
    SetStaticAngle(camera->GetConstantFOV());
    const bool constant = camera->IsConstantFOV();
    if (m_modeGroup)
        if (QAbstractButton* button = m_modeGroup->button(constant ? 0 : 1)) {
            // Showing the model's mode must not be taken for a choice made by the user.
            signalBlockerHelper<QAbstractButton> blocker(button);
            button->setChecked(true);
        }
    // The typed angle applies only to a constant field of view, so otherwise the edit is locked.
    if (m_editFOV)
        m_editFOV->setEnabled(constant);
}

// With true, the edits are read into the members; with false, the members are written to the
// edits. All four fields are copied each time, even if the caller needs only one.
void CCameraTabDlg::UpdateData(bool read)
{
    if (read) {
        ReadEdit(m_editEW, m_offsetEW);
        ReadEdit(m_editNS, m_offsetNS);
        ReadEdit(m_editFB, m_offsetFB);
        ReadEdit(m_editFOV, m_staticAngle);
        return;
    }
    WriteEdit(m_editEW, m_offsetEW);
    WriteEdit(m_editNS, m_offsetNS);
    WriteEdit(m_editFB, m_offsetFB);
    WriteEdit(m_editFOV, m_staticAngle);
}

// Compares the stored value of one field with its text. It has a side effect: reading the text
// overwrites the members, so afterwards they hold what was typed.
bool CCameraTabDlg::IsDataChanged(const char* name)
{
    const QString field = QString::fromLatin1(name ? name : "");
    double stored = 0.0;
    double typed = 0.0;
    if (field == u"offsetNS") {
        // The stored value has to be taken first. GetOffsetNS replaces the member with the typed
        // value, and in the other order the two would always be equal.
        stored = m_offsetNS.GetValue(UT_Coordinate::kWorldUnits);
        typed = GetOffsetNS();
    } else if (field == u"offsetEW") {
        stored = m_offsetEW.GetValue(UT_Coordinate::kWorldUnits);
        typed = GetOffsetEW();
    } else if (field == u"offsetFB") {
        stored = m_offsetFB.GetValue(UT_Coordinate::kWorldUnits);
        typed = GetOffsetFB();
    } else if (field == u"staticFOV") {
        stored = m_staticAngle.GetValue(UT_Angle::kDegrees);
        typed = GetStaticAngle();
    } else {
        // An unknown or empty name counts as unchanged, so CommitField runs no command for it.
        return false;
    }
    return !IsSameValue(stored, typed);
}

void CCameraTabDlg::OnEditLostFocus()
{
    // The name is taken here because sender() is only valid while the slot is being called by a
    // signal.
    const QString name = sender() ? sender()->objectName() : QString();
    Guarded("CCameraTabDlg::OnEditLostFocus", [&] { CommitField(name); });
}

void CCameraTabDlg::CommitField(const QString& name)
{
    if (!IsDataChanged(name.toLatin1().constData())) {
        // Nothing changed in value, but the text may be written differently, so it is put back
        // into its standard form.
        UpdateData(false);
        return;
    }
    AS_CameraLevelObj* camera = Camera();
    if (!camera) {
        UpdateData(false);
        return;
    }
    // A move carries all three offsets, so they start from the camera and only the edited one is
    // replaced. For a camera at 1, 2, 3 a new north-south value of 5 in world units gives 1, 5, 3.
    DC_UpdateCameraCommand::stCAMERA_DATA_t data;
    DC_UpdateCameraCommand::enCameraDataType kind = DC_UpdateCameraCommand::kMove;
    data.m_value1 = camera->GetX();
    data.m_value2 = camera->GetY();
    data.m_value3 = camera->GetZ();
    if (name == u"offsetEW") {
        data.m_value1 = GetOffsetEW();
        SetOffsetEW(data.m_value1);
    } else if (name == u"offsetNS") {
        data.m_value2 = GetOffsetNS();
        SetOffsetNS(data.m_value2);
    } else if (name == u"offsetFB") {
        data.m_value3 = GetOffsetFB();
        SetOffsetFB(data.m_value3);
    } else {
        // Only the angle is left, since other names were turned away above. The offsets are
        // cleared because this is no longer a move.
        data = {};
        kind = DC_UpdateCameraCommand::kFieldOfView;
        // The mode is sent along unchanged; only the angle is being edited.
        data.m_flag1 = camera->IsConstantFOV();
        data.m_value4 = GetStaticAngle();
        // The command data owns a copy of the function, so it does not depend on the camera's own
        // object.
        if (CFunctionBase* function = camera->GetFOVFunction())
            data.m_function.reset(function->Duplicate(true));
        SetStaticAngle(data.m_value4);
    }
    Run(kind, std::move(data), nullptr);
}

void CCameraTabDlg::OnChangeFOVType(int id)
{
    Guarded("CCameraTabDlg::OnChangeFOVType", [&] { ChangeFOVType(id); });
}

void CCameraTabDlg::ChangeFOVType(int id)
{
    AS_CameraLevelObj* camera = Camera();
    if (!camera)
        return;
    const bool constant = id == 0;
    // Clicking the mode that is already set must not leave a command that changes nothing.
    if (camera->IsConstantFOV() == constant)
        return;
    if (m_editFOV)
        m_editFOV->setEnabled(constant);
    DC_UpdateCameraCommand::stCAMERA_DATA_t data;
    data.m_flag1 = constant;
    // The angle is read from the edit, so the command carries the value on display together with
    // the new mode.
    data.m_value4 = GetStaticAngle();
    if (CFunctionBase* function = camera->GetFOVFunction())
        data.m_function.reset(function->Duplicate(true));
    const UT_String label = SceneText("IDS_SUI_CAMERA_MODE");
    Run(DC_UpdateCameraCommand::kFieldOfView, std::move(data), &label);
}

// Runs the change on the current scene, or does nothing if there is no animation set or scene. A
// null label means that the command's own label is used.
void CCameraTabDlg::Run(
    DC_UpdateCameraCommand::enCameraDataType kind, DC_UpdateCameraCommand::stCAMERA_DATA_t data, const UT_String* label)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    DC_UpdateCameraCommand command(set, m_cameraId, kind, std::move(data), scene->GetId());
    RunCommand(set, command, label ? *label : command.GetLabel());
    // The command may change more than the field (both scales, a clamped
    // value): the tab shows the model as it now is.
    Refresh();
}

void CCameraTabDlg::SetName(const UT_String& name)
{
    SetLabelText(this, "name", name.ToQString());
}

void CCameraTabDlg::SetResolution(int width, int height)
{
    SetLabelText(this, "resolution", UT_FormatMessage(SceneText("IDS_SUI_RESOLUTION"), width, height).ToQString());
}

// Takes world units; the edit shows the value in the field's own unit. The same holds for the
// other two offsets.
void CCameraTabDlg::SetOffsetNS(double value)
{
    m_offsetNS.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CCameraTabDlg::SetOffsetEW(double value)
{
    m_offsetEW.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CCameraTabDlg::SetOffsetFB(double value)
{
    m_offsetFB.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

// Reads the edits first, so the result is what is typed now and not what was last set.
double CCameraTabDlg::GetOffsetNS()
{
    UpdateData(true);
    return m_offsetNS.GetValue(UT_Coordinate::kWorldUnits);
}

double CCameraTabDlg::GetOffsetEW()
{
    UpdateData(true);
    return m_offsetEW.GetValue(UT_Coordinate::kWorldUnits);
}

double CCameraTabDlg::GetOffsetFB()
{
    UpdateData(true);
    return m_offsetFB.GetValue(UT_Coordinate::kWorldUnits);
}

// The angle is kept in degrees in both directions, so unlike the offsets it needs no world units.
void CCameraTabDlg::SetStaticAngle(double value)
{
    m_staticAngle.SetValue(value, UT_Angle::kDegrees);
    UpdateData(false);
}

double CCameraTabDlg::GetStaticAngle()
{
    UpdateData(true);
    return m_staticAngle.GetValue(UT_Angle::kDegrees);
}
