#pragma once

#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <QString>

#include <exception>
#include <initializer_list>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class GUT_Angle;
class GUT_BasePanelDlg;
class GUT_Coordinate;
class GUT_NumericalData;
class QLineEdit;
class QWidget;
class UI_Accelerators;
class UT_Command;

// What the scene-planning property tabs share: finding and wiring the form's
// children, the unit preferences, the commit tolerance and running commands.
namespace SUI_TabSupport {

// Forms that name "CCameraTabDlg", "CElementTabDlg", "CPegTabDlg" or
// "CSplineTabDlg" get the tabs of this library.
void RegisterFormClasses();

// The application's action table, from which the velocity buttons and the
// point tab's navigation take their actions; null (the default) leaves them
// without.
void SetActionTable(const UI_Accelerators* table);
const UI_Accelerators* ActionTable();

// The project the tab edits: the one its host gave, else the open one.
CAnimationSetObj* Project(CAnimationSetObj* given);
// The level of that id in the project's current scene; null when the level
// is gone (a tab keeps ids, never pointers, between refreshes).
AS_DopeSheetLevelObj* FindLevel(CAnimationSetObj* set, DopeSheetLevelId levelId);

// Typed values this close to the stored ones are not changes.
bool IsSameValue(double stored, double typed);

// The line edit of that name under `panel`, whose Return and focus loss go to
// the panel's guarded OnLineEditLostFocus; null when the form lacks it.
QLineEdit* ConnectEdit(GUT_BasePanelDlg* panel, const char* name);
// Writes the value's text into the edit with the edit's signals blocked.
void WriteEdit(QLineEdit* edit, const GUT_NumericalData& value);
// Reads the text the user typed into the value; nothing without an edit or
// when the user has not edited it since it was last written.
void ReadEdit(QLineEdit* edit, GUT_NumericalData& value);
// A label's text; nothing when the form lacks the label.
void SetLabelText(QWidget* root, const char* name, const QString& text);
// The direction image of a label, faded as the tabs show them.
void SetDirectionImage(QWidget* root, const char* label, const char* image);
// The velocity button "m_btnEditVelocity" with the action "EditVelocityCurve".
void SetUpVelocityButton(QWidget* root);

// "UIUnits": "showUnits" and "coordinateUnit" for the coordinate values of
// each axis (0 to 2 give that unit to all, 3 the axis's direction unit, any
// other value leaves them).
void ApplyCoordinateUnits(std::initializer_list<GUT_Coordinate*> eastWest,
    std::initializer_list<GUT_Coordinate*> northSouth, std::initializer_list<GUT_Coordinate*> frontBack);
// "showUnits".
bool ShowUnits();
// "angleUnit": 0 degrees, 1 radians; any other value leaves the unit.
void ApplyAngleUnit(GUT_Angle& angle);

// Runs the command through the project's undo manager under the label.
bool RunCommand(CAnimationSetObj* set, UT_Command& command, const UT_String& label);
UT_String SceneText(const char* id);

// Reports a failure of a slot instead of letting it reach the event loop.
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

} // namespace SUI_TabSupport
