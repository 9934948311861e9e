/*
 * Shows one row per level and turns mouse gestures into grid notices. The delegate paints the
 * check box at VisibilityRect and OnVisibilityPixmap tests clicks against the same rectangle, so
 * picture and hit area agree. A press is remembered, and a release on the same row goes to
 * OnClicked, which asks to show, hide or scroll. A drag ends in OnItemMoved, where ConvertMove
 * turns rows, hidden ones included, into grid positions before the list is reordered and the
 * notice sent. During a drag, paintEvent uses the same conversion to decide whether to draw the
 * insertion line.
 */
#include "CQYRListBox.h"

#include "DS_DopeSheetGrid.h"
#include "GUT_DrawText.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Paints a row as its check box and its name.
class qyrElementDelegate : public QStyledItemDelegate
{
public:
    explicit qyrElementDelegate(CQYRListBox* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const DS_ElementListItem* item = m_list->Item(index.row());
        if (!item)
            return;
        const QRect row = option.rect;
        const QRect box = m_list->VisibilityRect(row.height()).translated(row.topLeft());
        QStyleOptionButton check;
        check.rect = box;
        check.palette = m_list->palette();
        check.state = QStyle::State_Enabled | (item->IsVisible() ? QStyle::State_On : QStyle::State_Off);
        m_list->style()->drawControl(QStyle::CE_CheckBox, &check, painter, m_list);
        if (item->GetName().isEmpty())
            return;
        // QRect's right edge is left + width - 1, so a box 13 wide at x = 3 ends at 15 and gives
        // 12 + 7 = 19: the name starts three free pixels after the box. DS_ElementListItem::width
        // uses the same sum and must stay in step.
        const int textLeft = box.right() - box.left() + 7;
        const QRect text(row.left() + textLeft, row.top(), m_list->viewport()->width() - textLeft, row.height());
        painter->save();
        painter->setPen(m_list->palette().color(QPalette::Text));
        painter->setFont(m_list->font());
        GUT_DrawText::DrawCenteredTextWithElipsis(*painter, text, item->GetName());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const DS_ElementListItem* item = m_list->Item(index.row());
        return item ? QSize(item->width(*m_list), item->height(*m_list)) : QSize();
    }

private:
    CQYRListBox* m_list;
};

} // namespace

// Item ----------------------------------------------------------------------

DS_ElementListItem::DS_ElementListItem(
    CQYRListBox* list, DS_ElementListItem* after, int index, const QString& name, bool visible)
    : QListWidgetItem(nullptr, kType)
    , m_list(list)
    , m_index(index)
    , m_name(name)
    , m_visible(visible)
{
    setFlags(Qt::ItemIsEnabled);
    setToolTip(name);
    list->insertItem(after ? list->row(after) + 1 : 0, this);
}

bool DS_ElementListItem::OnVisibilityPixmap(const QPoint& globalPos) const
{
    const QRect itemRect = m_list->visualItemRect(this);
    // visualItemRect is in viewport coordinates, so the point is mapped through the viewport and
    // then made relative to the row, as VisibilityRect expects.
    const QPoint local = m_list->viewport()->mapFromGlobal(globalPos) - itemRect.topLeft();
    return m_list->VisibilityRect(itemRect.height()).contains(local);
}

int DS_ElementListItem::height(const CQYRListBox& list) const
{
    const int box = list.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &list);
    return std::max(2 * list.fontMetrics().lineSpacing(), box);
}

int DS_ElementListItem::width(const CQYRListBox& list) const
{
    const QRect box = list.VisibilityRect(height(list));
    int width = box.right() - box.left() + 7;
    if (!m_name.isEmpty())
        width += list.fontMetrics().horizontalAdvance(m_name);
    return width;
}

// List ----------------------------------------------------------------------

CQYRListBox::CQYRListBox(DS_DopeSheetGrid* grid, QWidget* parent)
    : UI_DragListBox(parent, "QYR List Box")
    , m_grid(grid)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new qyrElementDelegate(this));
    setMinimumWidth(40);
    connect(this, &UI_DragListBox::ItemMoved, this, &CQYRListBox::OnItemMoved);
}

void CQYRListBox::Clear()
{
    // Clearing deletes the items, so a remembered press would be left pointing at a dead row.
    m_pressed = nullptr;
    clear();
}

void CQYRListBox::AddLevel(int index, const UT_String& name, bool visible)
{
    // The list owns the row once it is inserted. As each row goes to the top, adding levels 0, 1,
    // 2 leaves them as 2, 1, 0.
    new DS_ElementListItem(this, nullptr, index, name.ToQString(), visible);
}

int CQYRListBox::GetVisibleLevelCount() const
{
    int shown = 0;
    for (int row = 0; row < count(); ++row)
        if (const DS_ElementListItem* element = Item(row); element && element->IsVisible())
            ++shown;
    return shown;
}

DS_ElementListItem* CQYRListBox::Item(int row) const
{
    QListWidgetItem* found = item(row);
    // The type check makes the cast valid; a row of another type or a row out of range gives null.
    return found && found->type() == DS_ElementListItem::kType ? static_cast<DS_ElementListItem*>(found) : nullptr;
}

QRect CQYRListBox::VisibilityRect(int itemHeight) const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return QRect(3, (itemHeight - h) / 2, w, h);
}

int CQYRListBox::LineOfRow(int row) const
{
    int line = 0;
    // A target equal to count() means the place after the last row; the bound keeps that valid and
    // counts every shown row.
    for (int above = 0; above < std::min(row, count()); ++above)
        if (const DS_ElementListItem* element = Item(above); element && element->IsVisible())
            ++line;
    return line;
}

void CQYRListBox::ConvertMove(int& from, int& to) const
{
    // The grid's conversion counts shown levels only; a hidden row has no
    // line to move.
    const DS_ElementListItem* moved = Item(from);
    if (!moved || !moved->IsVisible() || to < 0) {
        to = -1;
        return;
    }
    from = LineOfRow(from);
    to = LineOfRow(to);
    DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(from, to);
}

void CQYRListBox::OnItemMoved(int from, int to)
{
    int convertedFrom = from;
    int convertedTo = to;
    ConvertMove(convertedFrom, convertedTo);
    if (convertedTo == -1)
        return;
    // MoveItem needs the widget's own rows while the notice carries the converted pair, which is
    // why the conversion ran on copies.
    MoveItem(from, to);
    WQListReOrder(convertedFrom, convertedTo);
}

void CQYRListBox::OnClicked(QListWidgetItem* clicked, const QPoint& globalPos)
{
    if (!clicked || clicked->type() != DS_ElementListItem::kType)
        return;
    const auto* element = static_cast<DS_ElementListItem*>(clicked);
    // A click on the box only asks for the change, as the row's flag is fixed at construction.
    // With two levels shown a hide goes out; with one left nothing does, so the last shown level
    // stays.
    if (element->OnVisibilityPixmap(globalPos)) {
        if (!element->IsVisible())
            WQLevelVisible(element->GetIndex());
        else if (GetVisibleLevelCount() > 1)
            WQLevelHide(element->GetIndex());
    } else if (element->IsVisible()) {
        WQScrollToLevel(element->GetIndex());
    }
}

void CQYRListBox::mousePressEvent(QMouseEvent* event)
{
    m_pressed = itemAt(event->position().toPoint());
    UI_DragListBox::mousePressEvent(event);
}

void CQYRListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidgetItem* pressed = m_pressed;
    m_pressed = nullptr;
    // Read before the base class handles the release, so the test sees whether a drag was running
    // when the button came up.
    const bool click = event->button() == Qt::LeftButton && !IsDragging();
    UI_DragListBox::mouseReleaseEvent(event);
    if (!click || !pressed || itemAt(event->position().toPoint()) != pressed)
        return;
    // The notice may refill the list: nothing of the old rows is used after.
    OnClicked(pressed, event->globalPosition().toPoint());
}

Qt::DropAction CQYRListBox::ExecDrag(DragObject* drag)
{
    int row = -1;
    // Kept only while the base call runs, for paintEvent to convert. A drag that does not decode
    // leaves -1, which names no row, so ConvertMove refuses it.
    m_draggedRow = DragObject::decode(drag->mimeData(), row) ? row : -1;
    const Qt::DropAction action = UI_DragListBox::ExecDrag(drag);
    m_draggedRow = -1;
    return action;
}

void CQYRListBox::paintEvent(QPaintEvent* event)
{
    if (!IsDragging() || count() == 0) {
        QListWidget::paintEvent(event);
        return;
    }
    int from = m_draggedRow;
    // A negative indicator row is taken as the end of the list.
    int to = IndicatorRow() < 0 ? count() : IndicatorRow();
    ConvertMove(from, to);
    if (to == -1) {
        // A refused target shows no insertion line.
        QListWidget::paintEvent(event);
        return;
    }
    UI_DragListBox::paintEvent(event);
}

void CQYRListBox::resizeEvent(QResizeEvent* event)
{
    UI_DragListBox::resizeEvent(event);
    // Names are cut to the viewport's width, so a resize must repaint whole rows and not just the
    // newly exposed strip.
    viewport()->update();
}
