#pragma once

#include "GUT_LineEdit.h"
#include "UT_String.h"

#include <QListWidget>
#include <QPointer>
#include <QRect>

class CPenStyle;
class CPenStyleList;
class QListWidgetItem;
class UT_UndoRedoManager;

// The layout of one row of the preset list. All edges are inclusive.
struct PenListBoxItem
{
    // From the row's rectangle: the name, three 25-pixel columns, the
    // sample (a square twice the row's height, centred on the row) and
    // two squares at the right end.
    static void GetRect(const QRect& row, QRect& name, QRect& column1, QRect& column2, QRect& column3, QRect& sample,
        QRect& right1, QRect& right2);
};

// The list of the project's pen presets, renamed in place: a double click
// opens a field over the preset's name; return, leaving the field or
// changing the selection commits the name, undoably. A name another preset
// has, ignoring case, is refused and the field opens again.
class CPenSizeListBox : public QListWidget
{
    Q_OBJECT

public:
    CPenSizeListBox(QWidget* parent, const char* name);

    // The list shown and the history renames go to; either may be null.
    // Shows one row per preset.
    void SetPenList(CPenStyleList* list, UT_UndoRedoManager* undoManager);
    // The preset at `index`, a negative index taken as 0; null when the
    // list has none there.
    CPenStyle* GetPenStyle(int index) const;
    // Whether a preset other than `self` has `name`, ignoring case.
    bool CheckNameExist(const UT_String& name, const CPenStyle* self) const;
    void StartEdit();
    int EditIndex() const { return m_editIndex; }
    GUT_LineEdit* Editor() const { return m_editor; }

public Q_SLOTS:
    void OnDoubleClickItem(QListWidgetItem* item);
    void OnNewName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillRows();

    CPenStyleList* m_penList = nullptr;
    QPointer<GUT_LineEdit> m_editor;
    int m_editIndex = -1;
    UT_UndoRedoManager* m_undoManager = nullptr;
};
