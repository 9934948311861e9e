#pragma once

#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <exception>

class AS_EffectLevel;
class CAnimationSetObj;
class GUT_BasePanelDlg;
class GUT_NumericalData;
class QLineEdit;
class QObject;
class UT_Command;

// What the effect panels share: wiring their fields, finding their level
// again, the change notice and running a command.
namespace FXUI_PanelSupport {

// Forms that name "FXUI_ColorTransform" or "FXUI_DropShadow" get the panels
// of this library.
void RegisterFormClasses();

// The project the panel edits: the one its host gave, else the open one.
CAnimationSetObj* Project(CAnimationSetObj* given);
// The effect level of that id in the project's current scene; null when it is
// gone (a panel keeps ids, never pointers, between refreshes).
AS_EffectLevel* FindEffectLevel(CAnimationSetObj* set, DopeSheetLevelId levelId);

// The line edit of that name under `panel`; its Return and its focus loss
// (also with text its validator does not accept) reach the panel's guarded
// OnLineEditLostFocus. Null when the form lacks it.
QLineEdit* ConnectEdit(GUT_BasePanelDlg* panel, const char* name);
// The line edit behind a sender of OnLineEditLostFocus.
QLineEdit* EditOf(QObject* sender);
// Writes the value's text, trimmed, into the edit with its signals blocked.
void WriteEdit(QLineEdit* edit, const GUT_NumericalData& value);
// Reads the text the user typed into the value; nothing without an edit or
// when the user has not edited it since it was last written.
void ReadEdit(QLineEdit* edit, GUT_NumericalData& value);

// An effect notice naming the level, with no sender: every observer hears it.
void NotifyEffectChanged(CAnimationSetObj* set, AS_EffectLevel* level);
bool RunCommand(CAnimationSetObj* set, UT_Command& command, const UT_String& label);
UT_String EffectText(const char* id);

void ReportFailure(const char* what, const char* where);
template <class Work> void Guarded(const char* where, Work work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ReportFailure(error.what(), where);
    } catch (...) {
        ReportFailure("unknown error", where);
    }
}

} // namespace FXUI_PanelSupport
