#pragma once

#include "GUT_LineEdit.h"
#include "UT_String.h"

#include <QPointer>

// The field shown in place over an element's name (an exposure-sheet
// column, a timeline layer) to rename the current element. It takes at most
// 20 characters and none of . * / \ < > : ? " |; the name is trimmed, must
// keep one character and must differ, ignoring case, from the scene's other
// levels. A rejected name shows its warning and the field stays open on the
// old name; Escape closes it unchanged. The rename is undoable.
class GUT_RenameLineEdit : public GUT_LineEdit
{
    Q_OBJECT

public:
    GUT_RenameLineEdit(QWidget* parent, const QString& name);

    // Opens the field on `oldName`, all of it selected, with the focus.
    void Activate(const UT_String& oldName);
    // Closes the field and gives the focus back to where it was.
    void Desactivate();
    bool IsActive() const { return m_active; }

    // Whether the current scene has a level of that name, ignoring case.
    bool CheckLevelName(const UT_String& name);
    // Renames the current level of the current scene, undoably.
    void ChangeElementName(const UT_String& name);

public Q_SLOTS:
    void OnLineEditLostFocus();

protected Q_SLOTS:
    void OnFinishedEdition();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ConnectFinished(bool on);

    bool m_active = false;
    UT_String m_oldName;
    bool m_inFinish = false;
    QPointer<QWidget> m_previousFocus;
};
