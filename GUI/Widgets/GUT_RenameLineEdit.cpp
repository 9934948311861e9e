/*
 * Runs the in-place rename from opening to commit. Return arrives through editingFinished and loss
 * of focus through focusOutEvent, and both end in OnFinishedEdition, which either closes the field
 * and renames the level or warns and reopens the edit on the old name. m_active tells whether an
 * edit is open, and m_inFinish blocks a second finish while the first is running.
 */
#include "GUT_RenameLineEdit.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_RenameLevelCommand.h"
#include "PL_FileUtils.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

void Warn(const char* textId)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_LoadString(UT_String("IDS_DS_ERROR"), "DS_Strings"),
        UT_LoadString(UT_String(textId), "DS_Strings"), UT_String(), UT_String(), UT_String());
}

CDopeSheetObj* CurrentScene()
{
    return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetCurrentDopeSheet() : nullptr;
}

} // namespace

GUT_RenameLineEdit::GUT_RenameLineEdit(QWidget* parent, const QString& name)
    : GUT_LineEdit(parent, name)
{
    hide();
    // The pattern accepts an empty text so the user can clear the field while typing;
    // OnFinishedEdition rejects an empty name.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^.*/\\\\<>:?\"|]{0,20}")), this));
}

// The unique connection keeps repeated calls to Activate from connecting the slot twice.
void GUT_RenameLineEdit::ConnectFinished(bool on)
{
    if (on)
        connect(
            this, &QLineEdit::editingFinished, this, &GUT_RenameLineEdit::OnLineEditLostFocus, Qt::UniqueConnection);
    else
        disconnect(this, &QLineEdit::editingFinished, this, &GUT_RenameLineEdit::OnLineEditLostFocus);
}

void GUT_RenameLineEdit::Activate(const UT_String& oldName)
{
    // Must be read before setFocus below, or the field would remember itself.
    m_previousFocus = QApplication::focusWidget();
    m_oldName = oldName;
    setWindowFlags(Qt::Widget);
    setText(oldName.ToQString());
    selectAll();
    ConnectFinished(true);
    show();
    setFocus(Qt::OtherFocusReason);
    m_active = true;
}

void GUT_RenameLineEdit::Desactivate()
{
    // Cleared before hide, because hiding the focused field sends a focus-out, and
    // OnFinishedEdition would then take a cancelled edit for a finished one.
    m_active = false;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

bool GUT_RenameLineEdit::CheckLevelName(const UT_String& name)
{
    const CDopeSheetObj* scene = CurrentScene();
    return scene && scene->CheckLevelName(name);
}

void GUT_RenameLineEdit::ChangeElementName(const UT_String& name)
{
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = CurrentScene();
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable().GetCurrentLevelPtr();
    if (!set || !scene || !level || !set->GetUndoRedoManager())
        return;
    DC_RenameLevelCommand command(set, true, level->GetLevelId(), name, scene->GetId());
    set->GetUndoRedoManager()->ExecuteCommand(&command, UT_LoadString(UT_String("IDS_RENAME_ELEMENT"), "DS_Strings"));
}

void GUT_RenameLineEdit::OnLineEditLostFocus()
{
    OnFinishedEdition();
}

void GUT_RenameLineEdit::OnFinishedEdition()
{
    // A warning box takes the focus from the field, which calls this method again from within.
    if (m_inFinish)
        return;
    UT_String name(text().trimmed());
    if (!m_active)
        return;
    m_inFinish = true;
    ConnectFinished(false);
    // The duplicate check is skipped when only the case differs, since the level would clash with
    // its own name. So "arm" to "Arm" passes here and is still renamed below, where the comparison
    // heeds case.
    if (name.compare_nocase(m_oldName) != 0 && CheckLevelName(name))
        Warn("IDS_RENAME_ELEMENT_ERROR");
    else if (!ValidateKVOName(name))
        Warn("IDS_INVALID_CHAR");
    else if (name.empty())
        Warn("IDS_CELL_NAME_0");
    else {
        Desactivate();
        if (name != m_oldName)
            ChangeElementName(name);
    }
    // Still active here means that the name was rejected, since the accepted path has already
    // called Desactivate.
    if (m_active) {
        setText(m_oldName.ToQString());
        setFocus(Qt::OtherFocusReason);
        selectAll();
        ConnectFinished(true);
    }
    m_inFinish = false;
}

void GUT_RenameLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_active && event->key() == Qt::Key_Escape) {
        Desactivate();
        event->accept();
        return;
    }
    GUT_LineEdit::keyPressEvent(event);
}

void GUT_RenameLineEdit::focusOutEvent(QFocusEvent*)
{
    OnFinishedEdition();
}
