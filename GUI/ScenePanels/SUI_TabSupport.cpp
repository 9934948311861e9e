/*
 * Gives the property tabs one way to find their form's children, move values between edits and
 * model, and run undoable commands. ConnectEdit sends an edit's Return and focus loss to the
 * panel's OnLineEditLostFocus; WriteEdit shows a value, and ReadEdit takes the text back if the
 * user changed it. Lookups of a child by name or a level by id allow for its absence. The action
 * table is the one piece of state kept here; the units are read from the preferences at each call.
 */
#include "SUI_TabSupport.h"

#include "CAnimationSetObj.h"
#include "CCameraTabDlg.h"
#include "CDopeSheetObj.h"
#include "CElementTabDlg.h"
#include "CPegTabDlg.h"
#include "CSplineTabDlg.h"
#include "GUT_Action.h"
#include "GUT_Angle.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_Coordinate.h"
#include "GUT_NullTarget.h"
#include "PR_Preferences.h"
#include "RM_RenderResource.h"
#include "UI_Accelerators.h"
#include "UI_WidgetFactory.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "signalBlockerHelper.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <string>

namespace {

// Not owned: the table must stay valid until SetActionTable replaces it, as SetUpVelocityButton
// and the callers of ActionTable use it later.
const UI_Accelerators* s_suiActionTable = nullptr;

template <class Tab> QWidget* suiMakeTab(QWidget* parent, const QString& name)
{
    // The bytes behind c_str() live until this function returns, so a tab that needs the name
    // later has to copy it.
    const std::string utf8 = name.toStdString();
    return new Tab(parent, utf8.c_str());
}

} // namespace

namespace SUI_TabSupport {

void RegisterFormClasses()
{
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CCameraTabDlg"), &suiMakeTab<CCameraTabDlg>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CElementTabDlg"), &suiMakeTab<CElementTabDlg>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CPegTabDlg"), &suiMakeTab<CPegTabDlg>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("CSplineTabDlg"), &suiMakeTab<CSplineTabDlg>);
}

void SetActionTable(const UI_Accelerators* table)
{
    s_suiActionTable = table;
}

const UI_Accelerators* ActionTable()
{
    return s_suiActionTable;
}

CAnimationSetObj* Project(CAnimationSetObj* given)
{
    return given ? given : CAnimationSetObj::s_pAS;
}

AS_DopeSheetLevelObj* FindLevel(CAnimationSetObj* set, DopeSheetLevelId levelId)
{
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetLevelPtr(levelId) : nullptr;
}

bool IsSameValue(double stored, double typed)
{
    // The margin is 0.001 on either side: 12 typed over 12.0005 is the same value, 12 over 12.004
    // is a change. A NaN on either side compares false and so counts as a change.
    return typed - 0.001 <= stored && stored <= typed + 0.001;
}

QLineEdit* ConnectEdit(GUT_BasePanelDlg* panel, const char* name)
{
    auto* edit = panel->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!edit)
        return nullptr;
    // editingFinished stands for the focus loss; after a Return it finds the
    // value already stored and commits nothing more.
    QObject::connect(edit, &QLineEdit::returnPressed, panel, &GUT_BasePanelDlg::OnLineEditLostFocus);
    QObject::connect(edit, &QLineEdit::editingFinished, panel, &GUT_BasePanelDlg::OnLineEditLostFocus);
    return edit;
}

void WriteEdit(QLineEdit* edit, const GUT_NumericalData& value)
{
    if (!edit)
        return;
    signalBlockerHelper<QLineEdit> blocker(edit);
    // setText also clears the modified flag, which is what makes ReadEdit skip a text that came
    // from the program.
    edit->setText(value.OutputValue().ToQString().trimmed());
}

void ReadEdit(QLineEdit* edit, GUT_NumericalData& value)
{
    // An edit shows its value rounded; read back unedited, it would put the
    // rounding into the model.
    if (edit && edit->isModified())
        value.InputValue(UT_String(edit->text()));
}

void SetLabelText(QWidget* root, const char* name, const QString& text)
{
    if (auto* label = root->findChild<QLabel*>(QString::fromLatin1(name)))
        label->setText(text);
}

void SetDirectionImage(QWidget* root, const char* label, const char* image)
{
    auto* target = root->findChild<QLabel*>(QString::fromLatin1(label));
    if (!target)
        return;
    const QImage faded = RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(image), RM_RenderResource::RM_Fade(1), 0);
    // Without the image the label keeps the text of its form.
    if (!faded.isNull())
        target->setPixmap(QPixmap::fromImage(faded));
}

void SetUpVelocityButton(QWidget* root)
{
    auto* button = root->findChild<QToolButton*>(QStringLiteral("m_btnEditVelocity"));
    if (!button)
        return;
    // Without the table or the action, the button still gets its look below but no action from
    // here.
    if (s_suiActionTable)
        if (GUT_Action* action = s_suiActionTable->GetAction(QStringLiteral("EditVelocityCurve")))
            action->addTo(button, false);
    button->setAutoRaise(true);
    const int size = button->style()->pixelMetric(QStyle::PM_LargeIconSize);
    button->setIconSize(QSize(size, size));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void ApplyCoordinateUnits(std::initializer_list<GUT_Coordinate*> eastWest,
    std::initializer_list<GUT_Coordinate*> northSouth, std::initializer_list<GUT_Coordinate*> frontBack)
{
    const PR_Preferences& prefs = PR_Preferences::GetInstance();
    const int32_t unit = prefs.m_coordinateUnit;
    // Unit 1 goes to the values of the three lists alike; unit 3 gives each list the direction
    // passed with it, so a north-south value gets kNorthSouthFields.
    auto apply = [&](std::initializer_list<GUT_Coordinate*> values, UT_Coordinate::Units direction) {
        for (GUT_Coordinate* value : values) {
            // Set before the unit is tested, so a value with an unknown unit still follows the
            // show-units preference.
            value->ShowUnit(prefs.m_showUnits);
            if (unit >= UT_Coordinate::kCentimeters && unit <= UT_Coordinate::kWorldUnits)
                value->SetUnit(static_cast<UT_Coordinate::Units>(unit));
            else if (unit == UT_Coordinate::kEastWestFields)
                value->SetUnit(direction);
        }
    };
    apply(eastWest, UT_Coordinate::kEastWestFields);
    apply(northSouth, UT_Coordinate::kNorthSouthFields);
    apply(frontBack, UT_Coordinate::kFrontBackFields);
}

bool ShowUnits()
{
    return PR_Preferences::GetInstance().m_showUnits;
}

void ApplyAngleUnit(GUT_Angle& angle)
{
    const int32_t unit = PR_Preferences::GetInstance().m_angleUnit;
    // Tested before the cast, because the preference is a plain integer that can hold a number
    // outside the enum.
    if (unit == UT_Angle::kDegrees || unit == UT_Angle::kRadians)
        angle.SetUnit(static_cast<UT_Angle::Units>(unit));
}

bool RunCommand(CAnimationSetObj* set, UT_Command& command, const UT_String& label)
{
    UT_UndoRedoManager* undo = set ? set->GetUndoRedoManager() : nullptr;
    // False covers a missing project, a missing undo manager and a false from ExecuteCommand, so a
    // caller cannot tell them apart.
    return undo && undo->ExecuteCommand(&command, label);
}

UT_String SceneText(const char* id)
{
    return UT_LoadString(UT_String(id), "SceneUI_Strings");
}

void ReportFailure(const char* what, const char* where)
{
    GUT_ReportCommandFailure(what, where, false);
}

} // namespace SUI_TabSupport
