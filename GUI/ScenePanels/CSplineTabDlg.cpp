/*
 * Shows and edits the spline point selected in the global cell iterator: its position, its
 * Catmull-Rom parameters, and the rotation, pivot and scale of the peg at the point's frame.
 * Refresh copies the model into value members and from there into the fields; a field that loses
 * focus goes the other way through CommitField, which builds a command and runs it. Sliders
 * preview directly on the points while held, and on release the old values are put back before one
 * command records the change. Refresh stores the level id that later lookups of peg, path and
 * point depend on, so it must have run before an edit can take effect. Fields show static peg
 * values combined with curve values, and each commit takes the static part out again.
 */
#include "CSplineTabDlg.h"

#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "AddControlPointDlg.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CAnimationSetObj.h"
#include "CCatmullPoint.h"
#include "CDopeSheetObj.h"
#include "CFunctionBase.h"
#include "DC_AddSplinePointCommand.h"
#include "DC_SceneCommandUtils.h"
#include "GUT_Action.h"
#include "PL_Keyboard.h"
#include "PR_Preferences.h"
#include "SPO_ScenePreferences.h"
#include "SUI_TabSupport.h"
#include "UI_Accelerators.h"
#include "UI_DialogController.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"
#include "signalBlockerHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace SUI_TabSupport;

namespace {

using SplinePointData = DC_UpdateSplinePointCommand::splinePointData_t;
using SplineData = DC_UpdateSplineCommand::unSplineData_t;

// Gives 0 for a point that is not a Catmull point, so the tab can show such a point without a
// special case. A kind other than tension or continuity is read as bias.
float splTabParameterOf(const C3DFunctionPoint* point, int kind)
{
    auto* catmull = dynamic_cast<const CCatmullPoint*>(point);
    if (!catmull)
        return 0.0f;
    if (kind == DC_UpdateSplinePointCommand::kTension)
        return catmull->GetTension();
    if (kind == DC_UpdateSplinePointCommand::kContinuity)
        return catmull->GetContinuity();
    return catmull->GetBias();
}

// Writes straight into the point, with no command and no notice. Callers that want the change
// drawn must follow it with Preview, and callers that want it undoable must put the old value back
// and run a command. Points of another type are left alone.
void splTabSetParameter(C3DFunctionPoint* point, int kind, float value)
{
    auto* catmull = dynamic_cast<CCatmullPoint*>(point);
    if (!catmull)
        return;
    if (kind == DC_UpdateSplinePointCommand::kTension)
        catmull->SetTension(value);
    else if (kind == DC_UpdateSplinePointCommand::kContinuity)
        catmull->SetContinuity(value);
    else
        catmull->SetBias(value);
}

// Looks for a key at a frame counted from the peg's start, not from the scene's. The result is -1
// when the peg has no such curve, the same value the callers in this tab treat as no key at that
// frame.
int16_t splTabKeyAt(const CFunctionBase* function, double relativeFrame)
{
    return function ? function->GetKeyPointNumber(relativeFrame) : int16_t(-1);
}

// The form may lack a control, in which case the pointer found for it is null and nothing happens.
void splTabEnable(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

void splTabCheck(QCheckBox* box, bool checked)
{
    if (!box)
        return;
    // Without the blocker, loading the box during a refresh would emit toggled, and the connected
    // slot would run a command as if the user had clicked.
    signalBlockerHelper<QCheckBox> blocker(box);
    box->setChecked(checked);
}

} // namespace

// Ties each parameter slot to its command kind, so that the shared slider and field code can work
// from a Parameter alone.
CSplineTabDlg::CSplineTabDlg(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{
    m_parameters[kTensionIndex].m_kind = DC_UpdateSplinePointCommand::kTension;
    m_parameters[kContinuityIndex].m_kind = DC_UpdateSplinePointCommand::kContinuity;
    m_parameters[kBiasIndex].m_kind = DC_UpdateSplinePointCommand::kBias;
}

CSplineTabDlg::~CSplineTabDlg() = default;

// Finds the form's children by name and connects them, then gives the value members their units
// and a start value. This has to run before the tab is used, since the control pointers are set
// here. Buttons, check boxes and sliders that are not in the form are skipped.
void CSplineTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetDirectionImage(this, "NS", "icons/SceneUILib/NS_on.png");
    SetDirectionImage(this, "EW", "icons/SceneUILib/EW_on.png");
    SetDirectionImage(this, "FB", "icons/SceneUILib/FB_on.png");
    m_editOffsetNS = ConnectEdit(this, "offsetNS");
    m_editOffsetEW = ConnectEdit(this, "offsetEW");
    m_editOffsetFB = ConnectEdit(this, "offsetFB");
    m_editPivotNS = ConnectEdit(this, "pivotNS");
    m_editPivotEW = ConnectEdit(this, "pivotEW");
    m_editScaleNS = ConnectEdit(this, "scaleNS");
    m_editScaleEW = ConnectEdit(this, "scaleEW");
    m_editRotation = ConnectEdit(this, "rotation");
    m_parameters[kTensionIndex].m_edit = ConnectEdit(this, "tension");
    m_parameters[kContinuityIndex].m_edit = ConnectEdit(this, "continuity");
    m_parameters[kBiasIndex].m_edit = ConnectEdit(this, "bias");
    m_editFrame = ConnectEdit(this, "frame");

    // Connects clicked only when the button exists, and hands back the pointer, possibly null, for
    // later enabling.
    const auto button = [this](const char* name, void (CSplineTabDlg::*slot)()) {
        auto* found = findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (found)
            connect(found, &QAbstractButton::clicked, this, slot);
        return found;
    };
    m_addPoint = button("addPoint", &CSplineTabDlg::OnAddControlPoint);
    m_removePoint = button("removePoint", &CSplineTabDlg::OnRemoveControlPoint);
    m_nextPoint = button("nextPoint", &CSplineTabDlg::OnNextControlPoint);
    m_previousPoint = button("previousPoint", &CSplineTabDlg::OnPreviousControlPoint);

    m_lockInTime = findChild<QCheckBox*>(QStringLiteral("lockInTime"));
    if (m_lockInTime)
        connect(m_lockInTime, &QCheckBox::toggled, this, &CSplineTabDlg::OnLockInTime);
    m_constantKeyFrame = findChild<QCheckBox*>(QStringLiteral("constantKeyFrame"));
    if (m_constantKeyFrame)
        connect(m_constantKeyFrame, &QCheckBox::toggled, this, &CSplineTabDlg::OnConstantKeyFrame);

    // Row i of the table serves m_parameters[i], so the rows must stay in the order of the
    // parameter indices. A swapped row would make one slider change another parameter.
    struct SliderSlots
    {
        const char* name;
        void (CSplineTabDlg::*pressed)();
        void (CSplineTabDlg::*moved)(int);
        void (CSplineTabDlg::*change)(int);
        void (CSplineTabDlg::*released)();
    };
    const SliderSlots sliders[] = {
        {"tensionSlider", &CSplineTabDlg::OnTensionSliderPressed, &CSplineTabDlg::OnTensionSliderMoved,
            &CSplineTabDlg::OnTensionSliderChange, &CSplineTabDlg::OnTensionSliderReleased},
        {"continuitySlider", &CSplineTabDlg::OnContinuitySliderPressed, &CSplineTabDlg::OnContinuitySliderMoved,
            &CSplineTabDlg::OnContinuitySliderChange, &CSplineTabDlg::OnContinuitySliderReleased},
        {"biasSlider", &CSplineTabDlg::OnBiasSliderPressed, &CSplineTabDlg::OnBiasSliderMoved,
            &CSplineTabDlg::OnBiasSliderChange, &CSplineTabDlg::OnBiasSliderReleased},
    };
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        auto* slider = findChild<QSlider*>(QString::fromLatin1(sliders[i].name));
        m_parameters[i].m_slider = slider;
        if (!slider)
            continue;
        // All four signals are needed: pressed and released bracket a drag, moved drives the
        // preview, and valueChanged catches changes made without a drag, such as arrow keys or the
        // wheel.
        connect(slider, &QSlider::sliderPressed, this, sliders[i].pressed);
        connect(slider, &QSlider::sliderMoved, this, sliders[i].moved);
        connect(slider, &QSlider::valueChanged, this, sliders[i].change);
        connect(slider, &QSlider::sliderReleased, this, sliders[i].released);
    }

    m_offsetEW.SetUnit(UT_Coordinate::kEastWestFields);
    m_offsetFB.SetUnit(UT_Coordinate::kFrontBackFields);
    m_offsetNS.SetUnit(UT_Coordinate::kNorthSouthFields);
    m_pivotNS.SetUnit(UT_Coordinate::kNorthSouthFields);
    m_pivotEW.SetUnit(UT_Coordinate::kEastWestFields);
    for (GUT_Coordinate* value : {&m_offsetEW, &m_offsetNS, &m_offsetFB, &m_pivotNS, &m_pivotEW})
        value->InputValue(UT_String("0.00"));
    m_rotation.SetUnit(UT_Angle::kDegrees);
    m_rotation.InputValue(UT_String("0.00"));
    for (GUT_Number* number :
        {&m_scaleEW, &m_scaleNS, &m_parameters[0].m_value, &m_parameters[1].m_value, &m_parameters[2].m_value}) {
        number->SetUnit(static_cast<UT_Number::Units>(1));
        number->InputValue(UT_String("0.00"));
    }
    UpdateFieldUnits();
    UI_DialogController::CorrectCustomFont(this);
}

// Takes the units to display from the preferences. Refresh calls it too, so a changed preference
// shows up at the next refresh. The code reads and writes angles in degrees and coordinates in
// world units whatever is displayed, so the shown unit has no effect on what is stored.
void CSplineTabDlg::UpdateFieldUnits()
{
    m_rotation.ShowUnit(true);
    m_rotation.SetUnit(PR_Preferences::GetInstance().m_angleUnit == 0 ? UT_Angle::kDegrees : UT_Angle::kRadians);
    ApplyCoordinateUnits({&m_offsetEW, &m_pivotEW}, {&m_offsetNS, &m_pivotNS}, {&m_offsetFB});
}

// Looks the level up by id on each call instead of keeping a pointer, so the result follows the
// project's current state. It is null when no level is found or the level is not a peg level, and
// callers need to check for that.
AS_PegLevelBase* CSplineTabDlg::Peg() const
{
    AS_DopeSheetLevelObj* level = FindLevel(Project(m_animationSet), m_levelId);
    return level ? level->AsPegLevel() : nullptr;
}

C3DFunction* CSplineTabDlg::Path() const
{
    AS_PegLevelBase* peg = Peg();
    return peg ? peg->GetPegMotionPath() : nullptr;
}

// Returns the iterator's point only while the iterator still stands on the level this tab last
// loaded and a spline point is what is selected. Otherwise an edit could be written to a point of
// one level using the peg of another.
C3DFunctionPoint* CSplineTabDlg::SelectedPoint() const
{
    const AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    if (!Peg() || iterator.GetCurrentLevelId() != m_levelId
        || iterator.GetSelectionType() != AS_CellIterator::kSplinePointSelection)
        return nullptr;
    return iterator.GetSelectedSplinePoint();
}

// Point frames count from the start of the peg; this adds the start to get the scene frame,
// counted from 0. With a peg starting at 10, a point at 4 gives 14. The fraction of an unlocked
// point's frame is kept.
double CSplineTabDlg::AbsoluteFrame(const C3DFunctionPoint& point) const
{
    AS_PegLevelBase* peg = Peg();
    return (peg ? peg->GetStartFrame() : 0) + point.m_frame;
}

// Loads the tab from the current selection. When the selection is not a spline point on a peg, it
// returns early and the tab keeps what it showed before.
void CSplineTabDlg::Refresh()
{
    Guarded("CSplineTabDlg::Refresh", [&] {
        AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
        AS_PegLevelBase* peg = iterator.GetCurrentPegLevelBasePtr();
        AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();
        if (!peg || !level || iterator.GetSelectionType() != AS_CellIterator::kSplinePointSelection)
            return;
        // From here on the helpers and commands work on this level, so it must be set before
        // EnableControls, which looks the peg up by this id.
        m_levelId = level->GetLevelId();
        UpdateFieldUnits();
        C3DFunctionPoint* point = iterator.GetSelectedSplinePoint();
        C3DFunction* path = peg->GetPegMotionPath();
        if (!point || !path)
            return;

        const double absolute = peg->GetStartFrame() + point->m_frame;
        // The field counts frames from 1 while the model counts from 0. CommitField takes the 1
        // off again.
        SetFrame(absolute + 1.0);
        SetLabelText(this, "name", level->GetDecoratedLevelName().ToQString());
        // The shown angle is the static rotation plus the curve's value: static 10 and curve 35
        // show 45. CommitField subtracts the static part, so both places have to change together.
        m_rotation.SetValue(
            peg->GetPegStaticRotation() + peg->GetPegRotationAngleValueAt(absolute), UT_Angle::kDegrees);
        // The shown position includes the peg's offset. X is east-west, Y north-south and Z
        // front-back, and the commit builds its point in the same order.
        m_offsetEW.SetValue(point->m_position.GetX() + peg->GetOffsetEW(), UT_Coordinate::kWorldUnits);
        m_offsetNS.SetValue(point->m_position.GetY() + peg->GetOffsetNS(), UT_Coordinate::kWorldUnits);
        m_offsetFB.SetValue(point->m_position.GetZ() + peg->GetOffsetFB(), UT_Coordinate::kWorldUnits);
        const C3DPoint pivot = peg->GetPegPivotPointValueAt(absolute, true);
        m_pivotNS.SetValue(pivot.GetY(), UT_Coordinate::kWorldUnits);
        m_pivotEW.SetValue(pivot.GetX(), UT_Coordinate::kWorldUnits);
        // Scales combine by multiplication, not addition: a static scale of 2 and a curve value of
        // 1.5 show 3. CommitScale divides by the static scale to undo this.
        m_scaleEW.SetValue(peg->GetPegStaticScaleEW() * peg->GetPegScaleEWValueAt(absolute));
        m_scaleNS.SetValue(peg->GetPegStaticScaleNS() * peg->GetPegScaleNSValueAt(absolute));

        splTabCheck(m_lockInTime, point->GetLockedInTime());
        splTabCheck(m_constantKeyFrame, point->m_constant);
        for (ParameterIndex index : {kBiasIndex, kContinuityIndex, kTensionIndex})
            SetParameter(m_parameters[index], splTabParameterOf(point, m_parameters[index].m_kind));
        // While a slider is held, m_saved must keep the values from before the drag, because they
        // are what gets restored on release. A refresh arriving during a drag would otherwise
        // replace them with preview values.
        if (!m_held)
            for (Parameter& parameter : m_parameters)
                parameter.m_saved = parameter.m_current;
        UpdateData(false);

        // A path of one point has no inner point to edit.
        const bool editable = path->GetPointList().size() > 1;
        EnableControls(editable, point);
    });
}

// Decides which controls suit the point. It reads the state of the lock box, so Refresh has to
// load that box first.
void CSplineTabDlg::EnableControls(bool pointEditable, const C3DFunctionPoint* point)
{
    AS_PegLevelBase* peg = Peg();
    const bool locked = point->GetLockedInTime();
    for (QLineEdit* edit : {m_editFrame, m_editOffsetEW, m_editOffsetNS, m_editOffsetFB})
        splTabEnable(edit, pointEditable);
    // Rotation, pivot and scale are stored as curve keys at whole frames, not in the point itself,
    // so they can be edited only at a point that is locked in time.
    for (QLineEdit* edit : {m_editRotation, m_editPivotNS, m_editPivotEW, m_editScaleNS})
        splTabEnable(edit, pointEditable && locked);
    // With proportional scaling one typed factor goes to both directions, so the north-south field
    // alone stays open for typing.
    splTabEnable(m_editScaleEW, pointEditable && locked && !peg->GetProportionalScaling());

    const double f = point->m_frame;
    // Frames here are relative to the peg, so with a duration of 10 the first point is at 0 and
    // the last at 9. These two ends cannot be removed, locked or unlocked here, and their curve
    // parameters are closed as well.
    const double last = peg->GetPegDuration() - 1;
    const bool first = f == 0.0;
    const bool end = f == last;
    const bool inner = pointEditable && !first && !end;
    const bool catmull = dynamic_cast<const CCatmullPoint*>(point) != nullptr;
    splTabEnable(m_previousPoint, pointEditable && !first);
    splTabEnable(m_nextPoint, pointEditable && !end);
    splTabEnable(m_removePoint, inner);
    splTabEnable(m_lockInTime, inner);
    // The end points qualify whatever the lock box shows; an inner point must be locked in time
    // before its interval can be held constant.
    splTabEnable(m_constantKeyFrame, pointEditable && (first || end || (m_lockInTime && m_lockInTime->isChecked())));
    for (Parameter& parameter : m_parameters) {
        splTabEnable(parameter.m_slider, inner && catmull);
        splTabEnable(parameter.m_edit, inner && catmull);
    }
}

// Moves data between the fields and the value members: true reads the text into the members, false
// writes the members out. Both directions cover the whole tab, so a write also replaces text the
// user has typed elsewhere but not yet committed.
void CSplineTabDlg::UpdateData(bool read)
{
    if (read) {
        ReadEdit(m_editOffsetEW, m_offsetEW);
        ReadEdit(m_editOffsetNS, m_offsetNS);
        ReadEdit(m_editOffsetFB, m_offsetFB);
        ReadEdit(m_editPivotNS, m_pivotNS);
        ReadEdit(m_editPivotEW, m_pivotEW);
        ReadEdit(m_editRotation, m_rotation);
        ReadEdit(m_editScaleEW, m_scaleEW);
        ReadEdit(m_editScaleNS, m_scaleNS);
        for (Parameter& parameter : m_parameters)
            ReadEdit(parameter.m_edit, parameter.m_value);
        return;
    }
    WriteEdit(m_editOffsetEW, m_offsetEW);
    WriteEdit(m_editOffsetNS, m_offsetNS);
    WriteEdit(m_editOffsetFB, m_offsetFB);
    WriteEdit(m_editPivotNS, m_pivotNS);
    WriteEdit(m_editPivotEW, m_pivotEW);
    WriteEdit(m_editRotation, m_rotation);
    WriteEdit(m_editScaleEW, m_scaleEW);
    WriteEdit(m_editScaleNS, m_scaleNS);
    for (Parameter& parameter : m_parameters)
        WriteEdit(parameter.m_edit, parameter.m_value);
    // The frame text is only written here, not read. GetFrame parses the field by itself when a
    // frame is committed.
    if (m_editFrame) {
        signalBlockerHelper<QLineEdit> blocker(m_editFrame);
        m_editFrame->setText(m_frameText.ToQString());
    }
}

// Tells whether the named field differs from the last loaded value. It has a side effect
// CommitField relies on: for a known field other than the frame, the typed text has been read into
// the value members by the time it returns.
bool CSplineTabDlg::IsDataChanged(const char* name)
{
    const QString field = QString::fromLatin1(name ? name : "");
    if (field == u"frame")
        return m_editFrame && m_editFrame->text() != m_frameText.ToQString();
    Parameter* parameter = nullptr;
    for (Parameter& candidate : m_parameters)
        if (candidate.m_edit && candidate.m_edit->objectName() == field)
            parameter = &candidate;
    // Runs twice, once before and once after the fields are read. It falls through to the
    // north-south scale for a name it does not match, which is why unknown names must be turned
    // away before it is called.
    const auto read = [&]() -> double {
        if (parameter)
            return parameter->m_value.GetValue();
        if (field == u"rotation")
            return m_rotation.GetValue(UT_Angle::kDegrees);
        if (field == u"offsetEW")
            return m_offsetEW.GetValue(UT_Coordinate::kWorldUnits);
        if (field == u"offsetNS")
            return m_offsetNS.GetValue(UT_Coordinate::kWorldUnits);
        if (field == u"offsetFB")
            return m_offsetFB.GetValue(UT_Coordinate::kWorldUnits);
        if (field == u"pivotNS")
            return m_pivotNS.GetValue(UT_Coordinate::kWorldUnits);
        if (field == u"pivotEW")
            return m_pivotEW.GetValue(UT_Coordinate::kWorldUnits);
        if (field == u"scaleEW")
            return m_scaleEW.GetValue();
        return m_scaleNS.GetValue();
    };
    const bool known = parameter || field == u"rotation" || field == u"offsetEW" || field == u"offsetNS"
        || field == u"offsetFB" || field == u"pivotNS" || field == u"pivotEW" || field == u"scaleEW"
        || field == u"scaleNS";
    if (!known)
        return false;
    // The old value has to be taken before UpdateData(true) overwrites the members. Parameters
    // compare with m_current, the value last loaded or set, rather than with the text's member.
    const double stored = parameter ? double(parameter->m_current) : read();
    UpdateData(true);
    return !IsSameValue(stored, read());
}

void CSplineTabDlg::OnEditLostFocus()
{
    // The sender's object name selects the field, so the name in the form must match the names
    // used in CommitField. A call without a sender gives an empty name, which matches no field.
    const QString name = sender() ? sender()->objectName() : QString();
    Guarded("CSplineTabDlg::OnEditLostFocus", [&] { CommitField(name); });
}

// Turns one edited field into one command. Fields that did not change, or that have no point to
// apply to, get their text rewritten from the members and run nothing.
void CSplineTabDlg::CommitField(const QString& name)
{
    AS_PegLevelBase* peg = Peg();
    if (!peg)
        return;
    if (!IsDataChanged(name.toLatin1().constData())) {
        UpdateData(false);
        return;
    }
    C3DFunctionPoint* point = SelectedPoint();
    // Same rule as in Refresh: a path needs at least two points before its points can be edited.
    if (!point || !Path() || Path()->GetPointList().size() < 2) {
        UpdateData(false);
        return;
    }
    const double absolute = AbsoluteFrame(*point);
    // Curve keys sit on whole frames, so the fraction is dropped here. The position branch below
    // uses the unrounded frame instead, because a point may lie between frames.
    const int32_t frame = int32_t(absolute);
    const double relative = frame - peg->GetStartFrame();

    // Typing a frame does not move the point. It selects the point nearest to that frame, so no
    // command is involved.
    if (name == u"frame") {
        const double typed = GetFrame();
        // A value such as 1e999 arrives as NaN. It has to stop here, since clamping and comparing
        // frames in SetNewFrame would give no meaningful point for it.
        if (!std::isfinite(typed)) {
            UpdateData(false);
            return;
        }
        SetNewFrame(typed - 1.0);
        return;
    }
    for (Parameter& parameter : m_parameters)
        if (parameter.m_edit && parameter.m_edit->objectName() == name) {
            CommitParameter(parameter);
            return;
        }
    if (name == u"rotation") {
        SplineData data;
        // A key number of -1 says that the rotation curve has no key at this frame yet.
        data.m_key = splTabKeyAt(peg->GetPegRotationAngle(), relative);
        data.m_frame = frame;
        data.m_value = m_rotation.GetValue(UT_Angle::kDegrees) - peg->GetPegStaticRotation();
        RunFunction(DC_UpdateSplineCommand::kRotation, data);
    } else if (name == u"offsetNS" || name == u"offsetEW" || name == u"offsetFB") {
        SplinePointData data;
        data.m_point = int16_t(AS_GlobalCellIteratorObservable().GetSelectedSplinePointIndex());
        // The command takes a whole position, so the two coordinates that were not edited go along
        // from their own fields, each with the peg's offset taken off.
        data.m_position = C3DPoint(float(m_offsetEW.GetValue(UT_Coordinate::kWorldUnits) - peg->GetOffsetEW()),
            float(m_offsetNS.GetValue(UT_Coordinate::kWorldUnits) - peg->GetOffsetNS()),
            float(m_offsetFB.GetValue(UT_Coordinate::kWorldUnits) - peg->GetOffsetFB()));
        data.m_frame = absolute;
        RunPoint(DC_UpdateSplinePointCommand::kPosition, false, data);
    } else if (name == u"pivotNS" || name == u"pivotEW") {
        C3DFunction* pivot = peg->GetPegPivotPoint();
        SplineData data;
        data.m_key = pivot ? pivot->GetKeyPointNumber(relative) : int16_t(-1);
        data.m_frame = frame;
        // The pivot has no front-back field, so its Z is taken from the current pivot at this
        // frame and passes through unchanged.
        data.m_point = C3DPoint(float(m_pivotEW.GetValue(UT_Coordinate::kWorldUnits)),
            float(m_pivotNS.GetValue(UT_Coordinate::kWorldUnits)), peg->GetPegPivotPointValueAt(frame, true).GetZ());
        RunFunction(DC_UpdateSplineCommand::kPivot, data);
    } else if (name == u"scaleNS" || name == u"scaleEW") {
        CommitScale(name == u"scaleNS");
    }
}

// Converts the typed scale into a curve value by dividing by the static scale: 3 typed over a
// static 2 stores 1.5, which Refresh multiplies back to 3.
void CSplineTabDlg::CommitScale(bool northSouth)
{
    AS_PegLevelBase* peg = Peg();
    C3DFunctionPoint* point = SelectedPoint();
    if (!peg || !point)
        return;
    const int32_t frame = int32_t(AbsoluteFrame(*point));
    const double relative = frame - peg->GetStartFrame();
    const double staticScale = northSouth ? peg->GetPegStaticScaleNS() : peg->GetPegStaticScaleEW();
    const double typed = northSouth ? m_scaleNS.GetValue() : m_scaleEW.GetValue();
    const double key = typed / staticScale;
    // A static factor of 0 leaves no key value that would give the typed
    // scale: storing the quotient would put an infinity into the curve.
    if (!std::isfinite(key)) {
        UT_WarningMessage(SceneText("IDS_SUI_STATIC_SCALE_ZERO"));
        Refresh();
        return;
    }
    SplineData data;
    data.m_frame = frame;
    const int16_t keyNS = splTabKeyAt(peg->GetPegScaleNS(), relative);
    const int16_t keyEW = splTabKeyAt(peg->GetPegScaleEW(), relative);
    // With keep proportions on, both curves receive the same value in one command, so a single
    // undo takes both back. Each curve still has its own key number, since their keys need not
    // line up.
    if (peg->GetProportionalScaling()) {
        data.m_keyNS = keyNS;
        data.m_keyEW = keyEW;
        data.m_valueNS = key;
        data.m_valueEW = key;
        RunFunction(DC_UpdateSplineCommand::kScale, data);
    } else if (northSouth) {
        data.m_keyNS = keyNS;
        data.m_valueNS = key;
        RunFunction(DC_UpdateSplineCommand::kScaleNS, data);
    } else {
        data.m_keyEW = keyEW;
        data.m_valueEW = key;
        RunFunction(DC_UpdateSplineCommand::kScaleEW, data);
    }
}

// Commits a typed tension, continuity or bias, which must lie from -1 to 1. A value outside is
// refused with a message and the field returns to the saved value, with its text selected for
// retyping.
void CSplineTabDlg::CommitParameter(Parameter& parameter)
{
    const double typed = parameter.m_value.GetValue();
    // Written as a negated comparison so that NaN, which fails every comparison, counts as too low
    // instead of passing both tests.
    const bool low = !(typed >= -1.0);
    if (low || typed > 1.0) {
        UT_WarningMessage(
            UT_FormatMessage(SceneText(low ? "IDS_SUI_MIN_VALUE" : "IDS_SUI_MAX_VALUE"), int32_t(low ? -1 : 1)));
        parameter.m_current = parameter.m_saved;
        parameter.m_value.SetValue(parameter.m_saved);
        UpdateData(false);
        if (parameter.m_edit) {
            parameter.m_edit->setFocus();
            parameter.m_edit->selectAll();
        }
        if (C3DFunctionPoint* point = SelectedPoint()) {
            // The point itself is also set back to the saved value and redrawn, so the path on
            // screen agrees with the restored field.
            splTabSetParameter(point, parameter.m_kind, parameter.m_saved);
            Preview();
        }
        return;
    }
    SplinePointData data;
    data.m_point = int16_t(AS_GlobalCellIteratorObservable().GetSelectedSplinePointIndex());
    data.m_value = float(typed);
    parameter.m_current = float(typed);
    RunPoint(parameter.m_kind, false, data);
    parameter.m_saved = parameter.m_current;
}

// Runs a command on the points of this level's path and reloads the tab afterwards. The refresh
// follows whatever the command returned, so the fields show the model's state and not merely what
// was typed.
void CSplineTabDlg::RunPoint(PointKind kind, bool allPoints, const SplinePointData& data)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Peg())
        return;
    DC_UpdateSplinePointCommand command(set, m_levelId, kind, allPoints, data, scene->GetId());
    RunCommand(set, command, command.GetLabel());
    Refresh();
}

// Counterpart of RunPoint for values kept in the peg's curves: rotation, pivot and scale.
void CSplineTabDlg::RunFunction(DC_UpdateSplineCommand::enSplineDataType kind, const SplineData& data)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Peg())
        return;
    DC_UpdateSplineCommand command(set, m_levelId, kind, data, scene->GetId());
    RunCommand(set, command, command.GetLabel());
    Refresh();
}

// Selects the point at the given scene frame, or else the nearest one. The frame counts from 0 and
// is first limited to the peg's range: start 10 and duration 20 allow 10 to 29.
void CSplineTabDlg::SetNewFrame(double frame)
{
    AS_PegLevelBase* peg = Peg();
    C3DFunction* path = Path();
    if (!peg || !path || path->GetPointList().empty())
        return;
    const double start = peg->GetStartFrame();
    frame = std::clamp(frame, start, start + peg->GetPegDuration() - 1.0);
    const C3DFunction::PointList& points = path->GetPointList();
    int32_t chosen = -1;
    int32_t previous = -1;
    int32_t next = -1;
    // Expects points in rising frame order: previous ends as the last point before the frame, next
    // stays the first one after it.
    for (size_t i = 0; i < points.size(); ++i) {
        const double at = start + points[i]->m_frame;
        if (at == frame)
            chosen = int32_t(i);
        else if (at < frame)
            previous = int32_t(i);
        else if (next < 0)
            next = int32_t(i);
    }
    if (chosen < 0) {
        // The far sentinels stand for a missing neighbour and make the other one win. With points
        // at 0 and 10, frame 4 picks the point at 0, and frame 5 is a tie that goes to the later
        // point.
        const double p = previous >= 0 ? start + points[size_t(previous)]->m_frame : -99999.0;
        const double n = next >= 0 ? start + points[size_t(next)]->m_frame : 99999.0;
        chosen = n - frame > frame - p ? previous : next;
    }
    if (chosen >= 0)
        SelectPoint(chosen);
    Refresh();
}

// Changes the selection in the global iterator, which other views share, and then sends its
// observers a selection notice.
void CSplineTabDlg::SelectPoint(int32_t index)
{
    AS_DopeSheetLevelObj* level = FindLevel(Project(m_animationSet), m_levelId);
    if (!level)
        return;
    AS_CellIteratorObservable& iterator = AS_GlobalCellIteratorObservable();
    iterator.SelectSplinePoint(level, index);
    AS_CellIteratorObserverData notice;
    notice.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    notice.m_value = -1;
    iterator.UpdateAllObserver(nullptr, notice);
}

// Like the setters after it, this changes only the member and the field's text, not the peg. The
// value is in world units, and writing the fields also replaces uncommitted text in the others.
void CSplineTabDlg::SetOffsetEW(double value)
{
    m_offsetEW.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CSplineTabDlg::SetOffsetNS(double value)
{
    m_offsetNS.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CSplineTabDlg::SetOffsetFB(double value)
{
    m_offsetFB.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CSplineTabDlg::SetPivotEW(double value)
{
    m_pivotEW.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CSplineTabDlg::SetPivotNS(double value)
{
    m_pivotNS.SetValue(value, UT_Coordinate::kWorldUnits);
    UpdateData(false);
}

void CSplineTabDlg::SetRotation(double degrees)
{
    m_rotation.SetValue(degrees, UT_Angle::kDegrees);
    UpdateData(false);
}

void CSplineTabDlg::SetScaleEW(double factor)
{
    m_scaleEW.SetValue(factor);
    UpdateData(false);
}

void CSplineTabDlg::SetScaleNS(double factor)
{
    m_scaleNS.SetValue(factor);
    UpdateData(false);
}

// Like the getters after it, this reads the fields first, so the result includes text that has
// been typed but not committed.
double CSplineTabDlg::GetOffsetEW()
{
    UpdateData(true);
    return m_offsetEW.GetValue(UT_Coordinate::kWorldUnits);
}

double CSplineTabDlg::GetOffsetNS()
{
    UpdateData(true);
    return m_offsetNS.GetValue(UT_Coordinate::kWorldUnits);
}

double CSplineTabDlg::GetOffsetFB()
{
    UpdateData(true);
    return m_offsetFB.GetValue(UT_Coordinate::kWorldUnits);
}

double CSplineTabDlg::GetPivotEW()
{
    UpdateData(true);
    return m_pivotEW.GetValue(UT_Coordinate::kWorldUnits);
}

double CSplineTabDlg::GetPivotNS()
{
    UpdateData(true);
    return m_pivotNS.GetValue(UT_Coordinate::kWorldUnits);
}

double CSplineTabDlg::GetRotation()
{
    UpdateData(true);
    return m_rotation.GetValue(UT_Angle::kDegrees);
}

double CSplineTabDlg::GetScaleEW()
{
    UpdateData(true);
    return m_scaleEW.GetValue();
}

double CSplineTabDlg::GetScaleNS()
{
    UpdateData(true);
    return m_scaleNS.GetValue();
}

// Expects the frame as displayed, counted from 1. A whole frame shows without decimals, so 13
// gives "13" and 13.5 gives "13.50".
void CSplineTabDlg::SetFrame(double frame)
{
    const bool whole = frame == std::trunc(frame);
    m_frameText = UT_FormatMessage(whole ? u"%.0f" : u"%.2f", frame);
    UpdateData(false);
}

// Parses the frame field as typed, counted from 1. A decimal comma becomes a point, so "12,5" is
// read as 12.5. Text without a leading number gives 0, which ends up at the peg's first frame
// after limiting; a number that is not finite gives NaN, which the caller refuses.
double CSplineTabDlg::GetFrame()
{
    QString text = m_editFrame ? m_editFrame->text() : m_frameText.ToQString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::string bytes = text.trimmed().toStdString();
    char* end = nullptr;
    const double value = std::strtod(bytes.c_str(), &end);
    if (end == bytes.c_str())
        return 0.0;
    return std::isfinite(value) ? value : std::nan("");
}

// Maps -1 to 1 onto slider steps 0 to 1000: 0 gives 500 and 0.5 gives 750. SliderValue is the
// inverse, so the two must change together. The conversion to int drops any fraction, so typed
// values finer than 0.002 lose precision on the slider.
int CSplineTabDlg::SliderPosition(float value)
{
    const float scaled = (value + 1.0f) * 1000.0f;
    return int(double(scaled) * 0.5);
}

float CSplineTabDlg::SliderValue(int position)
{
    return float(position / 500.0 - 1.0);
}

void CSplineTabDlg::SetParameter(Parameter& parameter, float value)
{
    if (value == parameter.m_current)
        return;
    if (parameter.m_slider) {
        // An unblocked setValue would emit valueChanged, and SliderChange would take that for a
        // user's change and run a command.
        signalBlockerHelper<QSlider> blocker(parameter.m_slider);
        parameter.m_slider->setValue(SliderPosition(value));
    }
    parameter.m_value.SetValue(value);
    parameter.m_current = value;
    UpdateData(false);
}

void CSplineTabDlg::SetTension(float value)
{
    SetParameter(m_parameters[kTensionIndex], value);
}

void CSplineTabDlg::SetContinuity(float value)
{
    SetParameter(m_parameters[kContinuityIndex], value);
}

void CSplineTabDlg::SetBias(float value)
{
    SetParameter(m_parameters[kBiasIndex], value);
}

float CSplineTabDlg::GetTension()
{
    UpdateData(true);
    return float(m_parameters[kTensionIndex].m_value.GetValue());
}

float CSplineTabDlg::GetContinuity()
{
    UpdateData(true);
    return float(m_parameters[kContinuityIndex].m_value.GetValue());
}

float CSplineTabDlg::GetBias()
{
    UpdateData(true);
    return float(m_parameters[kBiasIndex].m_value.GetValue());
}

// Shows values written directly into the points. The path is marked dirty first, so that whoever
// reacts to the notice finds a curve that knows its points have changed.
void CSplineTabDlg::Preview()
{
    C3DFunction* path = Path();
    if (!path)
        return;
    path->MakeDirty();
    CAnimationSetObj* set = Project(m_animationSet);
    DC_SceneCommandUtils::SendNotice(set, FindLevel(set, m_levelId), AS_DopeSheetUpdateData::kMotionPathPointsChanged);
}

// Opens a drag: while m_held is set, SliderChange ignores valueChanged and Refresh leaves the
// saved values alone. SliderReleased closes it.
void CSplineTabDlg::SliderPressed()
{
    m_held = true;
}

// Previews one slider position on the selected point, or on all points of the path while Shift is
// down. Nothing is recorded for undo here; OnReleaseSlider does that.
void CSplineTabDlg::SliderMoved(Parameter& parameter, int position)
{
    C3DFunctionPoint* point = SelectedPoint();
    C3DFunction* path = Path();
    if (!point || !path)
        return;
    // Puts the point's value from before the drag back before the Shift check. If Shift has just
    // gone down, the copy of all points is taken next, and it must hold the old value of this
    // point, not the preview.
    splTabSetParameter(point, parameter.m_kind, parameter.m_saved);
    CheckForMultiPointSlider(parameter.m_kind);
    parameter.m_current = SliderValue(position);
    parameter.m_value.SetValue(parameter.m_current);
    if (m_allPoints)
        for (const auto& each : path->GetPointList())
            splTabSetParameter(each.get(), parameter.m_kind, parameter.m_current);
    else
        splTabSetParameter(point, parameter.m_kind, parameter.m_current);
    Preview();
}

void CSplineTabDlg::SliderChange(Parameter& parameter, int position)
{
    // During a drag, valueChanged arrives along with sliderMoved. Ignoring it here keeps a drag
    // from running one command per step.
    if (m_held)
        return;
    // A change without a drag has had no preview, so this performs the single step, including the
    // Shift check, before it is committed. After a drag it repeats the last position, so the state
    // of Shift at release decides between one point and all.
    SliderMoved(parameter, position);
    if (!SelectedPoint())
        return;
    SplinePointData record;
    record.m_value = SliderValue(parameter.m_slider ? parameter.m_slider->value() : position);
    parameter.m_current = record.m_value;
    parameter.m_value.SetValue(record.m_value);
    OnReleaseSlider(parameter.m_kind, record);
}

// The flag must be cleared first, because SliderChange returns at once while it is set. The commit
// then takes the same route as a change made without a drag.
void CSplineTabDlg::SliderReleased(Parameter& parameter)
{
    m_held = false;
    SliderChange(parameter, parameter.m_slider ? parameter.m_slider->value() : 0);
}

// Follows Shift as it is pressed and let go, even in the middle of a drag. Pressing it saves the
// parameter of all points in m_savedAll; letting go puts them back, so that only the selected
// point keeps following the slider. m_allPoints records which state applies, so the saved copy is
// taken once and not overwritten by preview values.
void CSplineTabDlg::CheckForMultiPointSlider(PointKind kind)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    if (shift && !m_allPoints) {
        DC_UpdateSplinePointCommand::CopyAllPointParams(path->GetPointList(), m_savedAll, kind);
        m_allPoints = true;
    } else if (!shift && m_allPoints) {
        DC_UpdateSplinePointCommand::ApplyAllPointParams(path->GetPointList(), m_savedAll, kind);
        path->MakeDirty();
        m_savedAll.clear();
        m_allPoints = false;
    }
}

// Puts back all three parameters of the selected point, though a slider changes just one; the
// other two are still equal to their saved values.
void CSplineTabDlg::RestoreSavedPoint()
{
    C3DFunctionPoint* point = SelectedPoint();
    if (!point)
        return;
    for (const Parameter& parameter : m_parameters)
        splTabSetParameter(point, parameter.m_kind, parameter.m_saved);
}

// Ends a slider change by running one command for the selected point or for all points. Afterwards
// the current values become the saved ones, from which the next change starts, and the all-points
// state is reset.
void CSplineTabDlg::OnReleaseSlider(PointKind kind, SplinePointData& record)
{
    C3DFunction* path = Path();
    if (!path)
        return;
    const bool allPoints = m_allPoints;
    if (allPoints) {
        DC_UpdateSplinePointCommand::RestoreAndSetAllPointParams(
            path->GetPointList(), m_savedAll, kind, record.m_value);
        record.m_allPoints = m_savedAll;
    } else {
        // The preview has already changed the point. Its old values go back first, so the command
        // starts from the state before the drag and not from the previewed one.
        RestoreSavedPoint();
        record.m_point = int16_t(AS_GlobalCellIteratorObservable().GetSelectedSplinePointIndex());
    }
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (scene) {
        DC_UpdateSplinePointCommand command(set, m_levelId, kind, allPoints, record, scene->GetId());
        RunCommand(set, command, command.GetLabel());
    }
    for (Parameter& parameter : m_parameters)
        parameter.m_saved = parameter.m_current;
    m_savedAll.clear();
    m_allPoints = false;
}

void CSplineTabDlg::OnTensionSliderPressed()
{
    SliderPressed();
}

void CSplineTabDlg::OnTensionSliderMoved(int position)
{
    Guarded("CSplineTabDlg::OnTensionSliderMoved", [&] { SliderMoved(m_parameters[kTensionIndex], position); });
}

void CSplineTabDlg::OnTensionSliderChange(int position)
{
    Guarded("CSplineTabDlg::OnTensionSliderChange", [&] { SliderChange(m_parameters[kTensionIndex], position); });
}

void CSplineTabDlg::OnTensionSliderReleased()
{
    Guarded("CSplineTabDlg::OnTensionSliderReleased", [&] { SliderReleased(m_parameters[kTensionIndex]); });
}

void CSplineTabDlg::OnContinuitySliderPressed()
{
    SliderPressed();
}

void CSplineTabDlg::OnContinuitySliderMoved(int position)
{
    Guarded("CSplineTabDlg::OnContinuitySliderMoved", [&] { SliderMoved(m_parameters[kContinuityIndex], position); });
}

void CSplineTabDlg::OnContinuitySliderChange(int position)
{
    Guarded("CSplineTabDlg::OnContinuitySliderChange", [&] { SliderChange(m_parameters[kContinuityIndex], position); });
}

void CSplineTabDlg::OnContinuitySliderReleased()
{
    Guarded("CSplineTabDlg::OnContinuitySliderReleased", [&] { SliderReleased(m_parameters[kContinuityIndex]); });
}

void CSplineTabDlg::OnBiasSliderPressed()
{
    SliderPressed();
}

void CSplineTabDlg::OnBiasSliderMoved(int position)
{
    Guarded("CSplineTabDlg::OnBiasSliderMoved", [&] { SliderMoved(m_parameters[kBiasIndex], position); });
}

void CSplineTabDlg::OnBiasSliderChange(int position)
{
    Guarded("CSplineTabDlg::OnBiasSliderChange", [&] { SliderChange(m_parameters[kBiasIndex], position); });
}

void CSplineTabDlg::OnBiasSliderReleased()
{
    Guarded("CSplineTabDlg::OnBiasSliderReleased", [&] { SliderReleased(m_parameters[kBiasIndex]); });
}

// Ticking the box moves the point to a free whole frame and locks it; unticking releases it at the
// frame where it stands.
void CSplineTabDlg::OnLockInTime(bool checked)
{
    Guarded("CSplineTabDlg::OnLockInTime", [&] {
        C3DFunctionPoint* point = SelectedPoint();
        AS_PegLevelBase* peg = Peg();
        C3DFunction* path = Path();
        if (!point || !peg || !path)
            return;
        const double absolute = AbsoluteFrame(*point);
        const int16_t number = point->GetPointNumber();
        if (!checked) {
            LockInTime(number, absolute, false);
            return;
        }
        // Tries the nearest whole frame first, then the one on the point's other side. A point at
        // 12.3 tries 12 and then 13, one at 12.7 tries 13 and then 12, and 12.5 rounds up to 13.
        const double nearest = std::floor(absolute + 0.5);
        const double other = nearest > absolute ? nearest - 1.0 : nearest + 1.0;
        for (double candidate : {nearest, other})
            if (path->GetKeyPointNumber(candidate - peg->GetStartFrame()) == -1) {
                LockInTime(number, candidate, true);
                return;
            }
        // Both frames are taken. Since the user has already ticked the box, the refresh is needed
        // to show the point's real state again.
        QApplication::beep();
        Refresh();
    });
}

void CSplineTabDlg::LockInTime(int16_t point, double frame, bool lock)
{
    SplinePointData data;
    data.m_point = point;
    data.m_frame = frame;
    data.m_lock = lock;
    RunPoint(DC_UpdateSplinePointCommand::kLockInTime, false, data);
}

void CSplineTabDlg::OnConstantKeyFrame(bool checked)
{
    Guarded("CSplineTabDlg::OnConstantKeyFrame", [&] {
        C3DFunctionPoint* point = SelectedPoint();
        if (!point)
            return;
        SplinePointData data;
        data.m_point = point->GetPointNumber();
        // The frame goes along unrounded and counted from the scene's start, as in the other point
        // commands.
        data.m_frame = AbsoluteFrame(*point);
        data.m_constant = checked;
        RunPoint(DC_UpdateSplinePointCommand::kConstantInterval, false, data);
    });
}

// Navigation and removal go through the application's shared actions, so the buttons do what the
// matching menu entries or shortcuts do. Nothing happens without a selected point, or when the
// action table or the action is absent.
void CSplineTabDlg::TriggerAction(const char* id)
{
    if (!SelectedPoint())
        return;
    if (const UI_Accelerators* table = ActionTable())
        if (GUT_Action* action = table->GetAction(QString::fromLatin1(id)))
            action->activateAction();
}

void CSplineTabDlg::OnNextControlPoint()
{
    Guarded("CSplineTabDlg::OnNextControlPoint", [&] { TriggerAction("navNextSplinePoint"); });
}

void CSplineTabDlg::OnPreviousControlPoint()
{
    Guarded("CSplineTabDlg::OnPreviousControlPoint", [&] { TriggerAction("navPrevSplinePoint"); });
}

void CSplineTabDlg::OnRemoveControlPoint()
{
    Guarded("CSplineTabDlg::OnRemoveControlPoint", [&] { TriggerAction("deleteSplinePoint"); });
}

// Returns the index of the new point, or -1 when there is no scene or peg or the command did not
// succeed. The caller selects the point by that index. The frame counts from 0 in the scene, and
// the scene preferences decide whether the new point is constant and whether the spline is linear.
int16_t CSplineTabDlg::AddControlPoint(C3DPoint& point, double frame, bool lockedInTime)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Peg())
        return -1;
    DC_AddSplinePointCommand command(set, m_levelId, point, frame, lockedInTime, scene->GetId(),
        SPO_ScenePreferences::CreateConstantKeyFrame(), SPO_ScenePreferences::UseLinearSpline(), false);
    if (!RunCommand(set, command, command.GetLabel()))
        return -1;
    return command.GetKeyIndex();
}

void CSplineTabDlg::OnAddControlPoint()
{
    Guarded("CSplineTabDlg::OnAddControlPoint", [&] {
        AS_PegLevelBase* peg = Peg();
        if (!SelectedPoint() || !peg)
            return;
        AddControlPointDlg dialog(this, peg->GetStartFrame() + 1.0);
        // A refused entry reopens the same dialog, so the user can correct it. An answer other
        // than 1, or a successful add, ends the loop.
        while (dialog.Exec() == 1) {
            // Looked up anew in each round, because the level may have gone while the dialog was
            // open.
            peg = Peg();
            C3DFunction* path = Path();
            if (!peg || !path)
                return;
            const double start = peg->GetStartFrame();
            // Turns the typed frame into a scene frame counted from 0, and then into one relative
            // to the peg: with a start of 10, typing 15 gives f = 14 and r = 4.
            const double f = dialog.GetFrame() - 1.0;
            const double r = f - start;
            // With start 10 and duration 20 this accepts typed frames 11 to 30. The negated
            // comparison also turns away NaN.
            if (!(f >= start) || f > start + peg->GetPegDuration() - 1) {
                UT_WarningMessage(SceneText("IDS_SUI_VALID_FRAME_NUMBER"));
                continue;
            }
            const char* refusal = nullptr;
            // A keyframe needs a whole, unused frame, whereas a plain control point may lie
            // between frames as long as no key is exactly there. The test for a used frame comes
            // first, so typing 15.5 when 15 is taken reports the existing key, not the fraction.
            if (dialog.GetType() == 1) {
                if (path->GetKeyPointNumber(std::trunc(r)) != -1)
                    refusal = "IDS_SUI_KEY_FRAME_ALREADY_EXIST";
                else if (f != std::trunc(f))
                    refusal = "IDS_SUI_FRAME_NUMBER_INTEGER";
            } else if (path->GetKeyPointNumber(r) != -1) {
                refusal = "IDS_SUI_KEY_FRAME_ALREADY_EXIST";
            }
            if (refusal) {
                UT_WarningMessage(SceneText(refusal));
                SelectPoint(0);
                Refresh();
                continue;
            }
            const bool keyframe = dialog.GetType() == 1;
            // The position is taken from the path as it runs now, so the new point starts out on
            // the existing curve.
            C3DPoint point = peg->GetPegMotionPathValueAt(keyframe ? std::trunc(f) : f);
            const int16_t added = AddControlPoint(point, f, keyframe);
            if (added >= 0)
                SelectPoint(added);
            Refresh();
            return;
        }
    });
}
