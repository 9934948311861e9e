/*
 * Shows the current element's static placement and turns a finished edit into one undoable
 * command. FinishCreate finds the form's children and must come first, since the other methods
 * work on the pointers it stores. Refresh remembers the current element's id, loads the model into
 * the value members and writes those to the edits. When an edit loses focus, its text goes the
 * other way: it is parsed into the values, compared with what was held before and, if different,
 * sent as a command. A command that runs ends in a new Refresh, so the model has the last word on
 * what is displayed.
 */
#include "CElementTabDlg.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "SP_Utils.h"
#include "SUI_TabSupport.h"
#include "UI_DialogController.h"
#include "signalBlockerHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

using namespace SUI_TabSupport;

namespace {

// Indexed by Field, so the order must match the enum and the table in Value(). An entry out of
// place would tie an edit to another field's value.
const char* const kElementFieldNames[] = {"offsetNS", "offsetEW", "offsetFB", "rotPivotNS", "rotPivotEW",
    "scalePivotNS", "scalePivotEW", "scaleNS", "scaleEW", "rotation", "skew"};

constexpr double kElementScaleLimit = 9999.0;

// Limits a scale factor on both sides and keeps its sign: 12000 becomes 9999, -12000 becomes
// -9999.
double elemClampScale(double factor)
{
    return std::clamp(factor, -kElementScaleLimit, kElementScaleLimit);
}

} // namespace

CElementTabDlg::CElementTabDlg(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{ }

CElementTabDlg::~CElementTabDlg() = default;

// Hands out the member itself, so callers change the tab's state through it. The index is not
// checked here: a -1 from FieldOf has to be turned away first.
GUT_NumericalData& CElementTabDlg::Value(int field)
{
    GUT_NumericalData* values[kFieldCount] = {&m_offsetNS, &m_offsetEW, &m_offsetFB, &m_rotPivotNS, &m_rotPivotEW,
        &m_scalePivotNS, &m_scalePivotEW, &m_scaleNS, &m_scaleEW, &m_rotation, &m_skew};
    return *values[field];
}

// Maps an edit's object name to its Field index, or -1 for a name that is not in the table.
int CElementTabDlg::FieldOf(const QString& name) const
{
    for (int field = 0; field < kFieldCount; ++field)
        if (name == QLatin1String(kElementFieldNames[field]))
            return field;
    return -1;
}

void CElementTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetDirectionImage(this, "NS", "icons/SceneUILib/NS_on.png");
    SetDirectionImage(this, "EW", "icons/SceneUILib/EW_on.png");
    SetDirectionImage(this, "FB", "icons/SceneUILib/FB_on.png");
    m_propScale = findChild<QCheckBox*>(QStringLiteral("propScale"));
    // toggled also fires when code changes the box, which is why Refresh blocks the box's signals
    // while it shows the model's state.
    if (m_propScale)
        connect(m_propScale, &QCheckBox::toggled, this, &CElementTabDlg::OnPropScaling);
    for (int field = 0; field < kFieldCount; ++field)
        m_edits[field] = ConnectEdit(this, kElementFieldNames[field]);
    // With proportions kept, the east-west scale cannot be typed separately, so ticking the box
    // greys that edit at once.
    if (m_propScale && m_edits[kScaleEW])
        connect(m_propScale, &QCheckBox::toggled, m_edits[kScaleEW], &QWidget::setDisabled);
    m_elementType = findChild<QComboBox*>(QStringLiteral("elementType"));
    // activated reports a choice made by the user, not an index set by code.
    if (m_elementType)
        connect(m_elementType, &QComboBox::activated, this, &CElementTabDlg::OnSelchangeElemType);
    SetUpVelocityButton(this);

    for (GUT_Coordinate* value : {&m_offsetEW, &m_rotPivotEW, &m_scalePivotEW})
        value->SetUnit(UT_Coordinate::kEastWestFields);
    for (GUT_Coordinate* value : {&m_offsetNS, &m_rotPivotNS, &m_scalePivotNS})
        value->SetUnit(UT_Coordinate::kNorthSouthFields);
    m_offsetFB.SetUnit(UT_Coordinate::kFrontBackFields);
    m_scaleNS.SetUnit(static_cast<UT_Number::Units>(1));
    m_scaleEW.SetUnit(static_cast<UT_Number::Units>(1));
    m_rotation.SetUnit(UT_Angle::kDegrees);
    m_skew.SetUnit(UT_Angle::kDegrees);
    for (int field = 0; field < kFieldCount; ++field)
        Value(field).InputValue(UT_String("0.00"));
    m_rotation.ShowUnit(true);
    m_skew.ShowUnit(true);

    UI_DialogController::CorrectCustomFont(this);
    UpdateFieldUnits();
}

void CElementTabDlg::UpdateFieldUnits()
{
    ApplyCoordinateUnits(
        {&m_offsetEW, &m_rotPivotEW, &m_scalePivotEW}, {&m_offsetNS, &m_rotPivotNS, &m_scalePivotNS}, {&m_offsetFB});
    ApplyAngleUnit(m_rotation);
    ApplyAngleUnit(m_skew);
}

// Looks the element up by id at each call instead of keeping a pointer, which could outlive the
// level. Null when the id finds no level or the level is not an element.
AS_BaseLevelElement* CElementTabDlg::Element() const
{
    AS_DopeSheetLevelObj* level = FindLevel(Project(m_animationSet), m_elementId);
    return level ? level->AsLevelElement() : nullptr;
}

// Without a current element it returns at once, and both the remembered id and the displayed
// values stay as they were.
void CElementTabDlg::Refresh()
{
    AS_BaseLevelElement* element = AS_GlobalCellIteratorObservable().GetCurrentBaseLevelElementPtr();
    if (!element)
        return;
    // Later edits are committed to this id, not to whichever element happens to be current at that
    // moment.
    m_elementId = element->GetLevelId();
    UpdateFieldUnits();

    SetLabelText(this, "elementName", element->GetDecoratedLevelName().ToQString());
    // Frames count from 0 in the model and from 1 on the label: first frame 0 is shown as 1.
    SetLabelText(this, "elementStartFrame", QString::number(element->FirstFrame() + 1));
    SetLabelText(this, "elementDuration", QString::number(element->Range()));
    if (m_elementType) {
        signalBlockerHelper<QComboBox> blocker(m_elementType);
        m_elementType->setCurrentIndex(element->GetElementType());
    }
    const bool proportional = element->GetProportionalScaling();
    if (m_propScale) {
        signalBlockerHelper<QCheckBox> blocker(m_propScale);
        m_propScale->setChecked(proportional);
    }
    // The blocked signal did not reach the setDisabled connection made in FinishCreate, so the
    // edit's state is set by hand here.
    if (m_edits[kScaleEW])
        m_edits[kScaleEW]->setEnabled(!proportional);

    // The model's numbers go in with their own unit named, degrees or world units, whatever unit
    // the field displays. Leaving the unit out would tie the stored number to a display setting.
    m_rotation.SetValue(element->GetPegStaticRotation(), UT_Angle::kDegrees);
    m_skew.SetValue(element->GetPegStaticSkewing(), UT_Angle::kDegrees);
    m_offsetNS.SetValue(element->GetOffsetNS(), UT_Coordinate::kWorldUnits);
    m_offsetEW.SetValue(element->GetOffsetEW(), UT_Coordinate::kWorldUnits);
    m_offsetFB.SetValue(element->GetOffsetFB(), UT_Coordinate::kWorldUnits);
    const C3DPoint& rotationPivot = element->GetPivotPoint();
    const C3DPoint& scalingPivot = element->GetScalePivotPoint();
    // A pivot's X is its east-west part and its Y the north-south part.
    m_rotPivotEW.SetValue(rotationPivot.GetX(), UT_Coordinate::kWorldUnits);
    m_rotPivotNS.SetValue(rotationPivot.GetY(), UT_Coordinate::kWorldUnits);
    m_scalePivotEW.SetValue(scalingPivot.GetX(), UT_Coordinate::kWorldUnits);
    m_scalePivotNS.SetValue(scalingPivot.GetY(), UT_Coordinate::kWorldUnits);
    m_scaleNS.SetValue(element->GetPegStaticScaleNS());
    m_scaleEW.SetValue(element->GetPegStaticScaleEW());
    // The edits are written from the value members, so this has to follow the SetValue calls
    // above.
    UpdateData(false);

    // A peg that takes its pivot from this drawing places it: the placement
    // fields would fight it.
    bool firstChild = false;
    const bool linked = SP_Utils::HasPivotLinkedParent(element, firstChild);
    for (int field : {kRotation, kSkew, kOffsetNS, kOffsetEW, kOffsetFB, kScaleNS})
        if (m_edits[field])
            m_edits[field]->setEnabled(!linked);
    if (m_propScale)
        m_propScale->setEnabled(!linked);
    if (m_edits[kScaleEW])
        m_edits[kScaleEW]->setEnabled(!proportional);
}

// Moves the whole set of fields in one direction: edit text into the values when `read` is true,
// values into the edits otherwise. Reading therefore reparses the fields the user did not touch as
// well.
void CElementTabDlg::UpdateData(bool read)
{
    for (int field = 0; field < kFieldCount; ++field) {
        if (read)
            ReadEdit(m_edits[field], Value(field));
        else
            WriteEdit(m_edits[field], Value(field));
    }
}

double CElementTabDlg::Shown(int field)
{
    switch (field) {
    case kScaleNS:
        return m_scaleNS.GetValue();
    case kScaleEW:
        return m_scaleEW.GetValue();
    case kRotation:
        return m_rotation.GetValue(m_rotation.GetUnit());
    case kSkew:
        return m_skew.GetValue(m_skew.GetUnit());
    default:
        // The seven fields left over are the offsets and pivots, all GUT_Coordinate, which makes
        // the cast valid. A new field of another type needs its own case above.
        auto& coordinate = static_cast<GUT_Coordinate&>(Value(field));
        return coordinate.GetValue(coordinate.GetUnit());
    }
}

// Not a pure query: it leaves the typed values in the members, where CommitField picks them up. An
// unknown or null name gives false before anything is read.
bool CElementTabDlg::IsDataChanged(const char* name)
{
    const int field = FieldOf(QString::fromLatin1(name ? name : ""));
    if (field < 0)
        return false;
    // Must be taken before UpdateData(true) overwrites the value. With a factor of 9999 stored and
    // 12000 typed, the value is read as 12000, clamped to 9999 and found equal, so no command
    // runs.
    const double stored = Shown(field);
    UpdateData(true);
    // The value keeps the factor it commits, so that the same text typed
    // again is no change.
    if (field == kScaleNS)
        m_scaleNS.SetValue(elemClampScale(m_scaleNS.GetValue()));
    else if (field == kScaleEW)
        m_scaleEW.SetValue(elemClampScale(m_scaleEW.GetValue()));
    return !IsSameValue(stored, Shown(field));
}

void CElementTabDlg::OnEditLostFocus()
{
    // sender() is meaningful only while a signal is being delivered. Called directly, the slot
    // gets an empty name, which counts as unchanged and just rewrites the edits.
    const QString name = sender() ? sender()->objectName() : QString();
    Guarded("CElementTabDlg::OnEditLostFocus", [&] { CommitField(name); });
}

void CElementTabDlg::CommitField(const QString& name)
{
    if (!IsDataChanged(name.toLatin1().constData())) {
        // Puts the held values back into the edits, so that text which made no difference, such as
        // an over-limit scale, is replaced by the value in force.
        UpdateData(false);
        return;
    }
    AS_BaseLevelElement* element = Element();
    if (!element)
        return;
    using Command = DC_UpdateElementCommand;
    Command::stElementData_t data;
    // kMove stands for the three offset cases, which leave it alone; the other cases replace it.
    Command::enElementDataType kind = Command::kMove;
    const int field = FieldOf(name);
    switch (field) {
    case kOffsetNS:
    case kOffsetEW:
    case kOffsetFB:
        // A move carries all three offsets, so the two not edited are taken from the model. The
        // tab's own copies were just reparsed from displayed text and could shift an axis nobody
        // touched. For an east-west edit only m_value1 comes from the tab.
        data.m_value1 = field == kOffsetEW ? m_offsetEW.GetValue(UT_Coordinate::kWorldUnits) : element->GetOffsetEW();
        data.m_value2 = field == kOffsetNS ? m_offsetNS.GetValue(UT_Coordinate::kWorldUnits) : element->GetOffsetNS();
        data.m_value3 = field == kOffsetFB ? m_offsetFB.GetValue(UT_Coordinate::kWorldUnits) : element->GetOffsetFB();
        break;
    case kRotation:
        kind = Command::kRotate;
        data.m_value4 = m_rotation.GetValue(UT_Angle::kDegrees);
        break;
    case kSkew:
        kind = Command::kSkew;
        data.m_value4 = m_skew.GetValue(UT_Angle::kDegrees);
        break;
    case kRotPivotNS:
        kind = Command::kRotationPivotY;
        data.m_value4 = m_rotPivotNS.GetValue(UT_Coordinate::kWorldUnits);
        break;
    case kRotPivotEW:
        kind = Command::kRotationPivotX;
        data.m_value4 = m_rotPivotEW.GetValue(UT_Coordinate::kWorldUnits);
        break;
    case kScalePivotNS:
        kind = Command::kScalingPivotY;
        data.m_value4 = m_scalePivotNS.GetValue(UT_Coordinate::kWorldUnits);
        break;
    case kScalePivotEW:
        kind = Command::kScalingPivotX;
        data.m_value4 = m_scalePivotEW.GetValue(UT_Coordinate::kWorldUnits);
        break;
    case kScaleNS:
        kind = Command::kScaleNS;
        data.m_value4 = elemClampScale(m_scaleNS.GetValue());
        break;
    case kScaleEW:
        kind = Command::kScaleEW;
        data.m_value4 = elemClampScale(m_scaleEW.GetValue());
        break;
    default:
        return;
    }
    Run(kind, data);
}

void CElementTabDlg::OnSelchangeElemType(int index)
{
    Guarded("CElementTabDlg::OnSelchangeElemType", [&] {
        DC_UpdateElementCommand::stElementData_t data;
        // Types run from 0 to 2 and anything else falls back to 0, including the -1 of an empty
        // selection.
        data.m_integer2 = index >= 0 && index <= 2 ? index : 0;
        Run(DC_UpdateElementCommand::kElementType, data);
    });
}

void CElementTabDlg::OnPropScaling(bool checked)
{
    Guarded("CElementTabDlg::OnPropScaling", [&] {
        AS_BaseLevelElement* element = Element();
        if (!element)
            return;
        DC_UpdateElementCommand::stElementData_t data;
        data.m_flag = checked;
        // Switching off also sends the element's present east-west factor, read from the model and
        // not from the edit; switching on sends the flag alone.
        if (!checked)
            data.m_value4 = element->GetPegStaticScaleEW();
        Run(DC_UpdateElementCommand::kKeepProportions, data);
    });
}

// The common end of the edits. With no project, no current scene or no element behind the
// remembered id, nothing runs and the tab is not refreshed.
void CElementTabDlg::Run(
    DC_UpdateElementCommand::enElementDataType kind, const DC_UpdateElementCommand::stElementData_t& data)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Element())
        return;
    DC_UpdateElementCommand command(set, m_elementId, kind, data, scene->GetId());
    RunCommand(set, command, command.GetLabel());
    // The command may change more than the field (both scales, a clamped
    // value): the tab shows the model as it now is.
    Refresh();
}
