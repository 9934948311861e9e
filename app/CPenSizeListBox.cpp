/*
 * Draws the pen presets as rows and renames one in place. Painting fetches each preset by row
 * number from the pen list, so rows and list must keep the same order. One layout function places
 * both the painted name and the field over it. An edit is open while m_editIndex is 0 or more:
 * StartEdit() opens it, and return, loss of focus and a selection change all lead to OnNewName(),
 * which closes it before it refuses the name or runs the rename command.
 */
#include "CPenSizeListBox.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPenStyle.h"
#include "CPenStyleList.h"
#include "GUT_LineEdit.h"
#include "GUT_PenStyleRender.h"
#include "PL_DeviceContext.h"
#include "PenStyleCommand.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_Rect.h"
#include "UT_UndoRedoManager.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 20;

// Both corners are inside the rectangle, as in QRect's two-point constructor: left 48 and right 72
// give a width of 25.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Gives a default id when no animation set is open or it has no current scene, so the caller need
// not test for null.
AS_DopeSheetId CurrentScene()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

// Draws a preset's row: the sample, the sizes and smoothness, the name.
class PenRowDelegate : public QStyledItemDelegate
{
public:
    PenRowDelegate(CPenSizeListBox* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is fixed. The layout derives its columns from the row's height, so a
        // height that followed the font would move them.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CPenStyle* pen = m_list->GetPenStyle(index.row());
        if (!pen)
            return;
        // The base class's paint is not called, so the selection background is filled here, before
        // the sample and texts that go on top of it.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        QRect name, c1, c2, c3, sample, r1, r2;
        // Measured on the viewport's width, as in StartEdit(), so that the field opens exactly
        // where the name is painted.
        const QRect row(option.rect.left(), option.rect.top(), m_list->viewport()->width(), option.rect.height());
        PenListBoxItem::GetRect(row, name, c1, c2, c3, sample, r1, r2);
        painter->save();
        painter->setClipRect(option.rect);
        // The sample reaches half a row above and below. Cut to a 20-pixel row, its 40 by 40
        // square becomes 40 by 20, and the pen is drawn in the 20-pixel square at the left of
        // that.
        const QRect disc = sample.intersected(option.rect);
        const int side = std::min(disc.width(), disc.height());
        PL_DeviceContext context(painter);
        UT_Rect rect(disc.left(), disc.top(), disc.left() + side, disc.top() + side);
        GUT_PenStyleRender(*pen).DrawInEditor(context, rect, 0, 0);
        const QPalette::ColorRole role
            = option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(option.palette.color(role));
        painter->drawText(c1, Qt::AlignCenter, QString::number(pen->GetEffectiveMinSize()));
        painter->drawText(c2, Qt::AlignCenter, QString::number(pen->m_maxSize));
        painter->drawText(c3, Qt::AlignCenter, QString::number(pen->m_smooth));
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft, pen->m_name.ToQString());
        painter->restore();
    }

private:
    CPenSizeListBox* m_list;
};

} // namespace

void PenListBoxItem::GetRect(const QRect& row, QRect& name, QRect& column1, QRect& column2, QRect& column3,
    QRect& sample, QRect& right1, QRect& right2)
{
    // For a row from 0 to 199 across and 0 to 19 down, h is 20: the sample spans 4 to 43, the
    // columns 48 to 72, 73 to 97 and 98 to 122, the name 123 to 155 and the right squares 156 to
    // 175 and 176 to 195. A narrow row leaves the name no width, as only its right edge moves with
    // the row.
    const int l = row.left();
    const int r = row.right();
    const int t = row.top();
    const int b = row.bottom();
    const int h = b - t + 1;
    name = Edges(l + 2 * h + 83, t, r - 2 * h - 4, b);
    column1 = Edges(l + 2 * h + 8, t, l + 2 * h + 32, b);
    column2 = Edges(l + 2 * h + 33, t, l + 2 * h + 57, b);
    column3 = Edges(l + 2 * h + 58, t, l + 2 * h + 82, b);
    sample = Edges(l + 4, t - h / 2, l + 2 * h + 3, b + h / 2);
    right1 = Edges(r - 2 * h - 3, t, r - h - 4, b);
    right2 = Edges(r - h - 3, t, r - 4, b);
}

CPenSizeListBox::CPenSizeListBox(QWidget* parent, const char* name)
    : QListWidget(parent)
{
    setObjectName(QString::fromUtf8(name));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new PenRowDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &CPenSizeListBox::OnNewName);
    connect(this, &QListWidget::itemDoubleClicked, this, &CPenSizeListBox::OnDoubleClickItem);
}

void CPenSizeListBox::SetPenList(CPenStyleList* list, UT_UndoRedoManager* undoManager)
{
    m_penList = list;
    m_undoManager = undoManager;
    FillRows();
}

void CPenSizeListBox::FillRows()
{
    // Refilling changes the selection, and the signal would make OnNewName() commit an open edit
    // against a half-filled list. The current row is restored by number, not by preset, and is
    // dropped when the list has become too short.
    const QSignalBlocker blocker(this);
    const int row = currentRow();
    clear();
    if (m_penList)
        for (auto it = m_penList->Begin(); it != m_penList->End(); ++it)
            addItem((*it)->m_name.ToQString());
    if (row >= 0 && row < count())
        setCurrentRow(row);
}

CPenStyle* CPenSizeListBox::GetPenStyle(int index) const
{
    if (!m_penList)
        return nullptr;
    // Raised to 0 before the unsigned comparison, where a negative index would turn into a huge
    // one.
    index = std::max(index, 0);
    if (unsigned(index) >= m_penList->Size())
        return nullptr;
    return *(m_penList->Begin() + index);
}

bool CPenSizeListBox::CheckNameExist(const UT_String& name, const CPenStyle* self) const
{
    if (!m_penList)
        return false;
    // The preset itself is skipped by address, so it may keep its name or change only the case of
    // its letters.
    for (auto it = m_penList->Begin(); it != m_penList->End(); ++it)
        if (*it != self && (*it)->m_name.compare_nocase(name) == 0)
            return true;
    return false;
}

// Leaving the field commits it. (Its editing-finished signal would commit a
// second time after a return that was refused.)
bool CPenSizeListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        OnNewName();
    return QListWidget::eventFilter(watched, event);
}

void CPenSizeListBox::OnDoubleClickItem(QListWidgetItem*)
{
    StartEdit();
}

void CPenSizeListBox::StartEdit()
{
    m_editIndex = currentRow();
    const CPenStyle* pen = m_editIndex >= 0 ? GetPenStyle(m_editIndex) : nullptr;
    QListWidgetItem* item = m_editIndex >= 0 ? this->item(m_editIndex) : nullptr;
    // Without a preset or a row there is nothing to edit, and the index goes back to -1 so that
    // OnNewName() does not take an edit to be open.
    if (!pen || !item) {
        m_editIndex = -1;
        return;
    }
    // The field is made once, as a child of the viewport, and is hidden and reused between edits.
    // The event filter is what reports its loss of focus.
    if (!m_editor) {
        m_editor = new GUT_LineEdit(viewport(), QStringLiteral("penNameEditor"));
        connect(m_editor, &QLineEdit::returnPressed, this, &CPenSizeListBox::OnNewName);
        m_editor->installEventFilter(this);
    }
    QRect row = visualItemRect(item);
    row.setRight(viewport()->width() - 1);
    QRect name, c1, c2, c3, sample, r1, r2;
    PenListBoxItem::GetRect(row, name, c1, c2, c3, sample, r1, r2);
    m_editor->setGeometry(name.adjusted(2, 2, 1, 1));
    m_editor->setText(pen->m_name.ToQString());
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
}

void CPenSizeListBox::OnNewName()
{
    if (m_editIndex < 0 || !m_editor)
        return;
    // Closed before anything else: the warning box below takes the focus,
    // and the field's focus loss must not commit a second time.
    const int index = m_editIndex;
    m_editIndex = -1;
    const UT_String name = UT_String(m_editor->text());
    // Hiding a focused field sends it a focus loss, which calls this method again; that call
    // returns at once because the index is already -1.
    m_editor->hide();
    CPenStyle* pen = GetPenStyle(index);
    if (!pen)
        return;
    if (CheckNameExist(name, pen)) {
        UT_WarningMessage(UT_LoadString(UT_String(u"IDS_NAME_ALREADY_EXIST")));
        // StartEdit() works on the current row, which has moved if a selection change caused the
        // commit. It also fills in the preset's old name, so the refused text is put back after
        // it.
        setCurrentRow(index);
        StartEdit();
        m_editor->setText(name.ToQString());
        m_editor->selectAll();
        return;
    }
    // The command gets a renamed copy; the preset in the list is not changed here directly.
    CPenStyle renamed(*pen);
    renamed.m_name = name;
    PenStyleCommand command(
        renamed, m_penList, PenStyleCommand::kRename, index, CurrentScene(), OB_PenStyleUpdateData::kSingle);
    if (m_undoManager)
        m_undoManager->ExecuteCommand(&command, UT_LoadString(UT_String(u"IDS_QYR_RENAME_PEN_COMMAND")));
    else
        delete command.Execute();
    // The delegate paints names from the presets, so a repaint is enough to show the new one; the
    // row's own text is kept in step with it.
    viewport()->update();
    if (QListWidgetItem* row = item(index))
        row->setText(name.ToQString());
}
