// What the drawing view shows behind the current drawing: the onion skin
// (earlier and later drawings of the level), the auto light table (the
// frame's other levels) and the static light table (pinned drawings of the
// exposure sheet), and the commands that switch them.
#include "KVOApplication.h"

#include "CCanvasView.h"
#include "DT_DrawingToolManager.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "KVOEditorEnvironment.h"
#include "PR_Preferences.h"
#include "PR_PrefsRend.h"
#include "SP_ScenePlanningToolManager.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

namespace {

UT_String Text(const char16_t* id)
{
    return UT_LoadString(UT_String(id));
}

// "Turn On <feature>" or "Turn Off <feature>".
UT_String TurnOnOffText(bool on, const char16_t* feature)
{
    return UT_FormatMessage(Text(on ? u"IDS_COMMON_TURNONOFF_OFF" : u"IDS_COMMON_TURNONOFF_ON"), Text(feature));
}

// A view is redrawn only once its editor has a frame to show it in.
void Redraw(const KVOApplication& app, KVOApplication::EditorKind kind)
{
    const KVOEditorEnvironment* environment = app.GetEnvironment(kind);
    if (environment && environment->GetScrollDrawView() && environment->GetCanvasView())
        environment->GetCanvasView()->InvalidateCanvas();
}

void RedrawDrawingAndCamera(const KVOApplication& app)
{
    Redraw(app, KVOApplication::kDrawingEditor);
    Redraw(app, KVOApplication::kCameraEditor);
}

} // namespace

namespace {

// The current tool manager's drawing tool is in a drag.
bool ToolManagerBusy(KVOApplication& app)
{
    const auto* tools = dynamic_cast<const DT_DrawingToolManager*>(app.GetCurrentToolManager());
    return tools && tools->ToolInUse();
}

} // namespace

void KVOApplication::UpdateOnionSkinSettings()
{
    const PR_PrefsRend& preferences = PR_PrefsRend::GetInstance();
    m_onionSkin = preferences.m_onionSkinEnabled != 0;
    m_onionPrevious = preferences.OnionSkinPrev();
    m_onionNext = preferences.OnionSkinNext();
    if (m_document && m_onionSkin && !ToolManagerBusy(*this))
        RedrawDrawingAndCamera(*this);
}

void KVOApplication::OnTurnOnOffOnion()
{
    m_onionSkin = !m_onionSkin;
    // Beginners see the frame's other levels whenever they see the onion
    // skin.
    if (m_phase == 1) {
        m_autoLightTable = m_onionSkin;
        if (m_document)
            Redraw(*this, kDrawingEditor);
    }
    if (m_document)
        RedrawDrawingAndCamera(*this);
    PR_PrefsRend::GetInstance().m_onionSkinEnabled = m_onionSkin ? 1 : 0;
}

void KVOApplication::OnUpdateTurnOnOffOnion(GUT_CmdUI* state)
{
    if (!m_document) {
        state->SetEnabled(false);
        state->SetText(TurnOnOffText(false, u"IDS_ONION_SKIN"));
        return;
    }
    state->SetEnabled(true);
    state->SetCheck(m_onionSkin, false);
    state->SetText(TurnOnOffText(m_onionSkin, u"IDS_ONION_SKIN"));
}

void KVOApplication::OnTurnOnOffOnionMenu()
{
    OnTurnOnOffOnion();
}

void KVOApplication::OnUpdateTurnOnOffOnionMenu(GUT_CmdUI* state)
{
    OnUpdateTurnOnOffOnion(state);
    state->SetCheck(false, false);
}

void KVOApplication::OnAutoLightTable()
{
    m_autoLightTable = !m_autoLightTable;
    if (m_document)
        Redraw(*this, kDrawingEditor);
}

void KVOApplication::OnUpdateAutoLightTable(GUT_CmdUI* state)
{
    if (!m_document) {
        state->SetEnabled(false);
        return;
    }
    state->SetEnabled(true);
    state->SetCheck(m_autoLightTable, false);
    state->SetText(TurnOnOffText(m_autoLightTable, u"IDS_AUTOLIGHTTABLE_TURNONOFF"));
}

void KVOApplication::OnAutoLightTableMenu()
{
    OnAutoLightTable();
}

void KVOApplication::OnUpdateAutoLightTableMenu(GUT_CmdUI* state)
{
    OnUpdateAutoLightTable(state);
    state->SetCheck(false, false);
}

void KVOApplication::OnSltOnOff()
{
    // The exposure sheet's static light table shows or hides all its
    // pinned drawings.
    m_staticLightTable = !m_staticLightTable;
    if (GUT_Action* action
        = m_accelerators.GetAction(m_staticLightTable ? QStringLiteral("sltShowAll") : QStringLiteral("sltHideAll")))
        action->activateAction();
}

void KVOApplication::OnUpdateSltOnOff(GUT_CmdUI* state)
{
    state->SetEnabled(true);
    state->SetCheck(m_staticLightTable, false);
}

namespace {

// The count commands: usable while the onion skin is on, checked on the
// entry of the count.
void UpdateCount(GUT_CmdUI* state, bool document, bool onionSkin, int count, int entry)
{
    const bool enabled = document && onionSkin;
    state->SetEnabled(enabled);
    state->SetCheck(enabled && count == entry, true);
}

} // namespace

void KVOApplication::OnNextDrawingNone()
{
    if (!m_document || ToolManagerBusy(*this))
        return;
    m_onionNext = 0;
    RedrawDrawingAndCamera(*this);
}

void KVOApplication::OnUpdateNextDrawingNone(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionNext, 0);
}

// The fixed counts come from the preferences; these entries only show
// which one is in use.
void KVOApplication::OnNextDrawingOne() { }

void KVOApplication::OnUpdateNextDrawingOne(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionNext, 1);
}

void KVOApplication::OnNextDrawingTwo() { }

void KVOApplication::OnUpdateNextDrawingTwo(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionNext, 2);
}

void KVOApplication::OnNextDrawingThree() { }

void KVOApplication::OnUpdateNextDrawingThree(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionNext, 3);
}

void KVOApplication::OnPreviousDrawingNone() { }

void KVOApplication::OnUpdatePreviousDrawingNone(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionPrevious, 0);
}

void KVOApplication::OnPreviousDrawingOne() { }

void KVOApplication::OnUpdatePreviousDrawingOne(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionPrevious, 1);
}

void KVOApplication::OnPreviousDrawingTwo() { }

void KVOApplication::OnUpdatePreviousDrawingTwo(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionPrevious, 2);
}

void KVOApplication::OnPreviousDrawingThree() { }

void KVOApplication::OnUpdatePreviousDrawingThree(GUT_CmdUI* state)
{
    UpdateCount(state, m_document, m_onionSkin, m_onionPrevious, 3);
}

void KVOApplication::OnNextDrawingCycle()
{
    if (!m_document || ToolManagerBusy(*this))
        return;
    m_onionNext = (m_onionNext + 1) % 4;
    RedrawDrawingAndCamera(*this);
}

void KVOApplication::OnUpdateNextDrawingCycle(GUT_CmdUI* state)
{
    state->SetEnabled(m_document && m_onionSkin && !ToolManagerBusy(*this));
}

void KVOApplication::OnPreviousDrawingCycle()
{
    if (!m_document || ToolManagerBusy(*this))
        return;
    m_onionPrevious = (m_onionPrevious + 1) % 4;
    RedrawDrawingAndCamera(*this);
}

void KVOApplication::OnUpdatePreviousDrawingCycle(GUT_CmdUI* state)
{
    state->SetEnabled(m_document && m_onionSkin && !ToolManagerBusy(*this));
}

void KVOApplication::OnShowOutlineOnOnionSkin()
{
    bool& outline = PR_Preferences::GetInstance().m_outlineOnOnionSkin;
    outline = !outline;
    if (m_document)
        RedrawDrawingAndCamera(*this);
}

void KVOApplication::OnUpdateShowOutlineOnOnionSkin(GUT_CmdUI* state)
{
    state->SetEnabled(m_document != nullptr);
    state->SetCheck(m_document && PR_Preferences::GetInstance().m_outlineOnOnionSkin, true);
}
