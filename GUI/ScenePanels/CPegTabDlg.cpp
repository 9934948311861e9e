/*
 * Shows the current peg's static rotation, skew and scales together with its flags, and sends
 * changes as undoable commands. Refresh remembers the peg's id, loads the model into the value
 * members and writes them to the edits. Text edits are parsed and compared when they lose focus,
 * and only a real difference goes on to Run; boxes and radio buttons skip that comparison and send
 * their flag directly. Run finds the peg again by its id and, once the command has run, calls
 * Refresh so that the tab follows the model.
 */
#include "CPegTabDlg.h"

#include "AS_CellIteratorObservable.h"
#include "AS_PegLevelBase.h"
#include "CAnimationSetObj.h"
#include "CCatmullCurve.h"
#include "CDopeSheetObj.h"
#include "SUI_TabSupport.h"
#include "UI_DialogController.h"
#include "UT_FormatMessage.h"
#include "signalBlockerHelper.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

using namespace SUI_TabSupport;

namespace {

constexpr double kPegScaleLimit = 9999.0;

// Keeps a factor within the limit on either side of zero, so a mirrored, negative scale stays
// negative.
double pegClampScale(double factor)
{
    return std::clamp(factor, -kPegScaleLimit, kPegScaleLimit);
}

// Sets a box to the model's state with its signals blocked, so that showing a flag is not taken
// for a user's change. A form without the box is accepted.
void pegSetBox(QWidget* root, const char* name, bool checked)
{
    if (auto* box = root->findChild<QCheckBox*>(QString::fromLatin1(name))) {
        signalBlockerHelper<QCheckBox> blocker(box);
        box->setChecked(checked);
    }
}

} // namespace

CPegTabDlg::CPegTabDlg(QWidget* parent, const char* name)
    : GUT_BasePanelDlg(parent, name)
{ }

CPegTabDlg::~CPegTabDlg() = default;

void CPegTabDlg::FinishCreate()
{
    UI_DialogController::LoadToolTips(this);
    SetDirectionImage(this, "NS", "icons/SceneUILib/NS_on.png");
    SetDirectionImage(this, "EW", "icons/SceneUILib/EW_on.png");
    m_editScaleNS = ConnectEdit(this, "scaleNS");
    m_editScaleEW = ConnectEdit(this, "scaleEW");
    m_editRotation = ConnectEdit(this, "rotation");
    m_editSkew = ConnectEdit(this, "skewing");
    m_propScale = findChild<QCheckBox*>(QStringLiteral("propScale"));
    // Connected to toggled, which setChecked also emits; code that only displays the state must
    // block the box's signals.
    if (m_propScale)
        connect(m_propScale, &QCheckBox::toggled, this, &CPegTabDlg::OnPropScaling);

    QWidget* box = findChild<QWidget*>(QStringLiteral("pivotApplyToScaling"));
    // The group gets a parent, the form's box or else the tab itself, and Qt deletes it along with
    // that parent.
    m_pivotGroup = new QButtonGroup(box ? static_cast<QObject*>(box) : this);
    // The ids carry the meaning: 1 says the pivot applies to scaling, 0 that it does not. Refresh
    // and OnTogglePivotAppliesToScaling rely on the same numbers.
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("radioButton1")))
        m_pivotGroup->addButton(button, 0);
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("radioButton2")))
        m_pivotGroup->addButton(button, 1);
    // idClicked comes from the user's clicks and not from setChecked, so selecting a button in
    // Refresh does not run a command.
    connect(m_pivotGroup, &QButtonGroup::idClicked, this, &CPegTabDlg::OnTogglePivotAppliesToScaling);

    m_constantZ = findChild<QCheckBox*>(QStringLiteral("constantZ"));
    // The slot takes no argument and reads the box itself instead of using the signal's bool.
    if (m_constantZ)
        connect(m_constantZ, &QCheckBox::toggled, this, &CPegTabDlg::OnConstantZ);
    SetUpVelocityButton(this);

    for (GUT_Angle* angle : {&m_rotation, &m_skew}) {
        angle->ShowUnit(true);
        angle->SetUnit(UT_Angle::kDegrees);
        angle->InputValue(UT_String("0.00"));
    }
    for (GUT_Number* scale : {&m_scaleEW, &m_scaleNS}) {
        scale->SetUnit(static_cast<UT_Number::Units>(1));
        scale->InputValue(UT_String("0.00"));
    }
    UpdateFieldUnits();
    UI_DialogController::CorrectCustomFont(this);
}

void CPegTabDlg::UpdateFieldUnits()
{
    m_rotation.ShowUnit(ShowUnits());
    ApplyAngleUnit(m_rotation);
    ApplyAngleUnit(m_skew);
}

// Resolved by id at each use, so no pointer is held to a peg that may be gone. Null if the id
// finds no level or the level is not a peg.
AS_PegLevelBase* CPegTabDlg::Peg() const
{
    AS_DopeSheetLevelObj* level = FindLevel(Project(m_animationSet), m_pegId);
    return level ? level->AsPegLevel() : nullptr;
}

// With no current peg the tab keeps its last id and contents.
void CPegTabDlg::Refresh()
{
    AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable().GetCurrentPegLevelBasePtr();
    if (!peg)
        return;
    // The id that later edits and flags are applied to, until the next Refresh replaces it.
    m_pegId = peg->GetLevelId();
    UpdateFieldUnits();

    SetLabelText(this, "name", peg->GetDecoratedLevelName().ToQString());
    // The model's frames start at 0 and the label's at 1, so a peg starting at frame 11 shows 12.
    SetLabelText(this, "start", QString::number(peg->GetStartFrame() + 1));
    SetLabelText(this, "duration", QString::number(peg->GetPegDuration()));
    // The unit is named because the field may display another one; the model holds degrees.
    m_rotation.SetValue(peg->GetPegStaticRotation(), UT_Angle::kDegrees);
    m_skew.SetValue(peg->GetPegStaticSkewing(), UT_Angle::kDegrees);
    const UT_String looped = peg->GetLoopFlag()
        ? UT_FormatMessage(SceneText("IDS_SUI_LOOP_OVER"), int32_t(peg->PegRange()))
        : SceneText("IDS_SUI_NOT_LOOP");
    SetLabelText(this, "looped", looped.ToQString());

    if (m_pivotGroup)
        if (QAbstractButton* button = m_pivotGroup->button(peg->GetPivotAppliesToScaling() ? 1 : 0)) {
            signalBlockerHelper<QAbstractButton> blocker(button);
            button->setChecked(true);
        }
    m_scaleNS.SetValue(peg->GetPegStaticScaleNS());
    m_scaleEW.SetValue(peg->GetPegStaticScaleEW());
    const bool proportional = peg->GetProportionalScaling();
    if (m_propScale) {
        // Without the blocker, showing another peg's setting would fire OnPropScaling, which would
        // put a command of its own through Run and refresh again from inside this method.
        signalBlockerHelper<QCheckBox> blocker(m_propScale);
        m_propScale->setChecked(proportional);
    }
    // Enabled or greyed here because OnPropScaling, which does it for a click, was kept from
    // running.
    if (m_editScaleEW)
        m_editScaleEW->setEnabled(!proportional);
    if (m_constantZ) {
        // Only a CCatmullCurve path has this flag. With no path, or one of another type, the cast
        // gives null and the box is shown unticked.
        auto* path = dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath());
        signalBlockerHelper<QCheckBox> blocker(m_constantZ);
        m_constantZ->setChecked(path && path->IsConstantZ());
    }
    // The form's group boxes, when it has them, show the flags they change.
    pegSetBox(this, "groupOnExport", peg->GetGroupOnExport());
    pegSetBox(this, "addCompositeForGroup", peg->GetAddCompositeForGroup());
    // Writes the value members to the edits and so must come after the SetValue calls above.
    UpdateData(false);
}

// Carries the four fields together, text into values when `read` is true and values into text
// otherwise. An edit of one field thus reparses the other three too.
void CPegTabDlg::UpdateData(bool read)
{
    if (read) {
        ReadEdit(m_editRotation, m_rotation);
        ReadEdit(m_editSkew, m_skew);
        ReadEdit(m_editScaleEW, m_scaleEW);
        ReadEdit(m_editScaleNS, m_scaleNS);
        return;
    }
    WriteEdit(m_editRotation, m_rotation);
    WriteEdit(m_editSkew, m_skew);
    WriteEdit(m_editScaleEW, m_scaleEW);
    WriteEdit(m_editScaleNS, m_scaleNS);
}

// Reads the edits into the members as a side effect, and CommitField uses what it leaves there. An
// unknown or null name returns false with nothing read.
bool CPegTabDlg::IsDataChanged(const char* name)
{
    const QString field = QString::fromLatin1(name ? name : "");
    // For a known name exactly one of the two pointers is set, and the choices between scale and
    // angle below depend on that.
    GUT_Number* scale = field == u"scaleNS" ? &m_scaleNS : field == u"scaleEW" ? &m_scaleEW : nullptr;
    GUT_Angle* angle = field == u"rotation" ? &m_rotation : field == u"skewing" ? &m_skew : nullptr;
    if (!scale && !angle)
        return false;
    // Taken before UpdateData(true) replaces it. Angles are compared in degrees whatever the
    // display unit. With -9999 stored and -20000 typed, the clamp brings the new factor back to
    // -9999, so nothing is committed.
    const double stored = scale ? scale->GetValue() : angle->GetValue(UT_Angle::kDegrees);
    UpdateData(true);
    // The value keeps the factor it commits, so that the same text typed
    // again is no change.
    if (scale)
        scale->SetValue(pegClampScale(scale->GetValue()));
    const double typed = scale ? scale->GetValue() : angle->GetValue(UT_Angle::kDegrees);
    return !IsSameValue(stored, typed);
}

void CPegTabDlg::OnEditLostFocus()
{
    // Valid only during signal delivery. Without a sender the name is empty, no field matches and
    // CommitField merely rewrites the edits.
    const QString name = sender() ? sender()->objectName() : QString();
    Guarded("CPegTabDlg::OnEditLostFocus", [&] { CommitField(name); });
}

void CPegTabDlg::CommitField(const QString& name)
{
    if (!IsDataChanged(name.toLatin1().constData())) {
        // Replaces text that changed nothing with the value in force, for instance a scale typed
        // beyond the limit.
        UpdateData(false);
        return;
    }
    DC_UpdatePegCommand::stPegData_t data;
    data.m_value1 = m_rotation.GetValue(UT_Angle::kDegrees);
    // Rotation is the starting assumption and the branches below override it. Names that match no
    // field were already refused by IsDataChanged, so only "rotation" gets through without a
    // branch. A new field needs a branch here, or it would be sent as a rotation.
    DC_UpdatePegCommand::enPegDataType kind = DC_UpdatePegCommand::kStaticRotation;
    if (name == u"scaleEW") {
        kind = DC_UpdatePegCommand::kStaticScaleEW;
        data.m_value1 = pegClampScale(m_scaleEW.GetValue());
    } else if (name == u"scaleNS") {
        kind = DC_UpdatePegCommand::kStaticScaleNS;
        data.m_value1 = pegClampScale(m_scaleNS.GetValue());
    } else if (name == u"skewing") {
        kind = DC_UpdatePegCommand::kStaticSkew;
        data.m_value1 = m_skew.GetValue(UT_Angle::kDegrees);
    }
    Run(kind, data);
}

void CPegTabDlg::OnPropScaling(bool checked)
{
    Guarded("CPegTabDlg::OnPropScaling", [&] {
        AS_PegLevelBase* peg = Peg();
        if (!peg)
            return;
        // Gives the edit its new state right away; the Refresh at the end of Run then sets it
        // again from the model.
        if (m_editScaleEW)
            m_editScaleEW->setEnabled(!checked);
        DC_UpdatePegCommand::stPegData_t data;
        data.m_flag1 = checked;
        // Switching off also passes the peg's current east-west factor, taken from the model and
        // not from the edit.
        if (!checked)
            data.m_value1 = peg->GetPegStaticScaleEW();
        Run(DC_UpdatePegCommand::kKeepProportions, data);
    });
}

void CPegTabDlg::OnConstantZ()
{
    Guarded("CPegTabDlg::OnConstantZ", [&] {
        // Parses the edits first, because RunFlag sends the rotation held in m_rotation along with
        // the flag.
        UpdateData(true);
        RunFlag(DC_UpdatePegCommand::kConstantZ, m_constantZ && m_constantZ->isChecked());
    });
}

void CPegTabDlg::OnTogglePivotAppliesToScaling(int id)
{
    Guarded("CPegTabDlg::OnTogglePivotAppliesToScaling",
        [&] { RunFlag(DC_UpdatePegCommand::kPivotAppliesToScaling, id == 1); });
}

void CPegTabDlg::OnGroupOnExport(bool on)
{
    Guarded("CPegTabDlg::OnGroupOnExport", [&] { RunFlag(DC_UpdatePegCommand::kGroupOnExport, on); });
}

void CPegTabDlg::OnAddCompositeForGroup(bool on)
{
    Guarded("CPegTabDlg::OnAddCompositeForGroup", [&] { RunFlag(DC_UpdatePegCommand::kAddCompositeForGroup, on); });
}

// While proportions are kept, the east-west edit repeats the text typed for north-south. This
// copies text only: it changes no value member and sends no command itself.
void CPegTabDlg::OnChangeScaleNS(const QString& text)
{
    if (m_propScale && m_propScale->isChecked() && m_editScaleEW)
        m_editScaleEW->setText(text);
}

// Sends a yes-or-no setting. The held rotation, in degrees, travels along in m_value1 for
// whichever flag is sent.
void CPegTabDlg::RunFlag(DC_UpdatePegCommand::enPegDataType kind, bool flag)
{
    DC_UpdatePegCommand::stPegData_t data;
    data.m_value1 = m_rotation.GetValue(UT_Angle::kDegrees);
    data.m_flag1 = flag;
    Run(kind, data);
}

// Both kinds of change end here. If the project, its current scene or the remembered peg cannot be
// found, the call does nothing and leaves the tab as it is.
void CPegTabDlg::Run(DC_UpdatePegCommand::enPegDataType kind, const DC_UpdatePegCommand::stPegData_t& data)
{
    CAnimationSetObj* set = Project(m_animationSet);
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Peg())
        return;
    DC_UpdatePegCommand command(set, m_pegId, kind, data, scene->GetId());
    RunCommand(set, command, command.GetLabel());
    // The command may change more than the field (both scales, a clamped
    // value): the tab shows the model as it now is.
    Refresh();
}
