/*
 * Holds the steps the effect panels share: making panels by class name, finding the project and
 * level, moving values between edits and members, and running commands. An edit wired by
 * ConnectEdit reports Return and focus loss to the same panel slot, and EditOf finds the edit
 * behind either signal. WriteEdit and ReadEdit work as a pair through the edit's modified flag.
 */
#include "FXUI_PanelSupport.h"

#include "AS_DopeSheetNotifProxy.h"
#include "AS_DopeSheetUpdateData.h"
#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "FXUI_ColorTransform.h"
#include "FXUI_DropShadow.h"
#include "FXUI_FocusLossRelay.h"
#include "GUT_BasePanelDlg.h"
#include "GUT_NullTarget.h"
#include "GUT_NumericalData.h"
#include "UI_WidgetFactory.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "signalBlockerHelper.h"

#include <QLineEdit>

#include <string>

namespace {

template <class Panel> QWidget* fxuiMakePanel(QWidget* parent, const QString& name)
{
    const std::string utf8 = name.toStdString();
    return new Panel(parent, utf8.c_str());
}

} // namespace

namespace FXUI_PanelSupport {

void RegisterFormClasses()
{
    UI_WidgetFactory::RegisterWidget(QStringLiteral("FXUI_ColorTransform"), &fxuiMakePanel<FXUI_ColorTransform>);
    UI_WidgetFactory::RegisterWidget(QStringLiteral("FXUI_DropShadow"), &fxuiMakePanel<FXUI_DropShadow>);
}

// The panel's own project wins; the global one is the fallback and may itself be null, which the
// helpers taking a project accept.
CAnimationSetObj* Project(CAnimationSetObj* given)
{
    return given ? given : CAnimationSetObj::s_pAS;
}

AS_EffectLevel* FindEffectLevel(CAnimationSetObj* set, DopeSheetLevelId levelId)
{
    // Searches only the current scene; a missing project, scene or level gives null.
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    AS_DopeSheetLevelObj* level = scene ? scene->GetLevelPtr(levelId) : nullptr;
    return level ? level->AsEffectLevel() : nullptr;
}

QLineEdit* ConnectEdit(GUT_BasePanelDlg* panel, const char* name)
{
    auto* edit = panel->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!edit)
        return nullptr;
    QObject::connect(edit, &QLineEdit::returnPressed, panel, &GUT_BasePanelDlg::OnLineEditLostFocus);
    // The edit is the relay's parent, so it deletes the relay, and EditOf can step from the relay
    // to the edit.
    auto* relay = new FXUI_FocusLossRelay(edit);
    QObject::connect(relay, &FXUI_FocusLossRelay::lostFocus, panel, &GUT_BasePanelDlg::OnLineEditLostFocus);
    return edit;
}

QLineEdit* EditOf(QObject* sender)
{
    if (auto* edit = qobject_cast<QLineEdit*>(sender))
        return edit;
    return sender ? qobject_cast<QLineEdit*>(sender->parent()) : nullptr;
}

void WriteEdit(QLineEdit* edit, const GUT_NumericalData& value)
{
    if (!edit)
        return;
    // Keeps the panel's own writing from being signalled as typing. setText also clears the
    // modified flag, so ReadEdit skips this text until the user edits it.
    signalBlockerHelper<QLineEdit> blocker(edit);
    edit->setText(value.OutputValue().ToQString().trimmed());
}

void ReadEdit(QLineEdit* edit, GUT_NumericalData& value)
{
    // An edit shows its value rounded; read back unedited, it would put the
    // rounding into the model.
    if (edit && edit->isModified())
        value.InputValue(UT_String(edit->text()));
}

void NotifyEffectChanged(CAnimationSetObj* set, AS_EffectLevel* level)
{
    if (!set)
        return;
    AS_DopeSheetUpdateData data;
    data.m_category = AS_DopeSheetUpdateData::kEffectCategory;
    data.m_level = level;
    set->GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
}

bool RunCommand(CAnimationSetObj* set, UT_Command& command, const UT_String& label)
{
    UT_UndoRedoManager* undo = set ? set->GetUndoRedoManager() : nullptr;
    // False without a project or undo manager, in which case the command is not executed, and
    // otherwise whatever ExecuteCommand returns.
    return undo && undo->ExecuteCommand(&command, label);
}

UT_String EffectText(const char* id)
{
    return UT_LoadString(UT_String(id), "FXUI_Strings");
}

void ReportFailure(const char* what, const char* where)
{
    GUT_ReportCommandFailure(what, where, false);
}

} // namespace FXUI_PanelSupport
