/*
 * Lets the user drag a row to a new place and tells the owner about it. A press is remembered, a
 * move beyond the drag distance starts a drag carrying the row number, and the drop turns that
 * number and the row under the pointer into ItemMoved. Enter, move and drop handlers first check
 * through OwnRow that the data came from this very list. While the drag runs, they set the
 * indicator that paintEvent draws as the insertion line. MoveItem accepts the pair of rows that
 * ItemMoved reports.
 */
#include "UI_DragListBox.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include <cstdint>
#include <cstring>

UI_DragListBox::DragObject::DragObject(int row, QObject* dragSource)
    : QDrag(dragSource)
{
    // A 32-bit copy keeps the data at the 4 bytes that decode demands, whatever the size of int.
    const int32_t value = row;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MIME_TYPE),
        QByteArray(reinterpret_cast<const char*>(&value), static_cast<qsizetype>(sizeof value)));
    setMimeData(data);
}

bool UI_DragListBox::DragObject::canDecode(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(MIME_TYPE));
}

bool UI_DragListBox::DragObject::decode(const QMimeData* data, int& index)
{
    if (!canDecode(data))
        return false;
    const QByteArray bytes = data->data(QString::fromLatin1(MIME_TYPE));
    int32_t value = 0;
    // memcpy reads 4 bytes whatever the array holds, so the size is tested first. On failure
    // `index` keeps the caller's value.
    if (bytes.size() != static_cast<qsizetype>(sizeof value))
        return false;
    std::memcpy(&value, bytes.constData(), sizeof value);
    index = value;
    return true;
}

UI_DragListBox::UI_DragListBox(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    setAcceptDrops(true);
    // Drag events reach an item view through its viewport, which therefore needs the flag too.
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void UI_DragListBox::MoveItem(int source, int& destination)
{
    // A row outside the list leaves both the list and `destination` as they were.
    if (source < 0 || source >= count())
        return;
    QListWidgetItem* item = takeItem(source);
    // Taking the item out moves the rows below it up by one. With five rows, moving 1 before 4
    // inserts at 3, and moving 1 to the end (destination 5) inserts at 4.
    if (source < destination)
        --destination;
    destination = qBound(0, destination, count());
    insertItem(destination, item);
    setCurrentRow(destination);
}

void UI_DragListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
}

void UI_DragListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    m_pressed = false;
}

void UI_DragListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return;
    // Looked up where the button went down, since the pointer may be over a neighbouring row by
    // now.
    QListWidgetItem* item = itemAt(m_pressPosition);
    if (!item || !(event->buttons() & Qt::LeftButton))
        return;
    // The drag loop swallows the release.
    m_pressed = false;
    // The drag returns only when it has ended, so the flag covers all of it and paintEvent can
    // draw the line meanwhile.
    m_dragging = true;
    auto* drag = new DragObject(row(item), this);
    ExecDrag(drag);
    drag->deleteLater();
    m_dragging = false;
    SetIndicator(-1, -1);
}

Qt::DropAction UI_DragListBox::ExecDrag(DragObject* drag)
{
    return drag->exec(Qt::MoveAction);
}

int UI_DragListBox::OwnRow(const QMimeData* data, const QObject* source) const
{
    int row = -1;
    // Another list of this class offers the same data type, but its row numbers mean nothing here.
    if (source != this || !DragObject::decode(data, row) || row < 0 || row >= count())
        return -1;
    return row;
}

void UI_DragListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (OwnRow(event->mimeData(), event->source()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void UI_DragListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (OwnRow(event->mimeData(), event->source()) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    const QPoint position = event->position().toPoint();
    if (QListWidgetItem* item = itemAt(position)) {
        const int index = row(item);
        SetIndicator(index, 0);
        // The rectangle tells Qt that this answer holds for the whole row.
        event->accept(visualItemRect(item));
    } else {
        SetIndicator(-1, -1);
        event->accept();
    }
}

void UI_DragListBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetIndicator(-1, -1);
    viewport()->update();
    event->accept();
}

void UI_DragListBox::dropEvent(QDropEvent* event)
{
    if (Drop(event->mimeData(), event->source(), event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool UI_DragListBox::Drop(const QMimeData* data, const QObject* source, const QPoint& position)
{
    const int from = OwnRow(data, source);
    QListWidgetItem* target = itemAt(position);
    const int to = target ? row(target) : -1;
    bool taken = false;
    // A drop inserts before the row under the pointer, so `from` and `from + 1` both change
    // nothing. With four rows, dragging 1 onto 1 or 2 is refused, onto 3 emits (1, 3) and into
    // empty space emits (1, 4).
    if (from >= 0) {
        if (to < 0) {
            if (from + 1 != count()) {
                taken = true;
                Q_EMIT ItemMoved(from, count());
            }
        } else if (to != from && to != from + 1) {
            taken = true;
            Q_EMIT ItemMoved(from, to);
        }
    }
    SetIndicator(-1, -1);
    viewport()->update();
    return taken;
}

void UI_DragListBox::SetIndicator(int row, int column)
{
    // Moves arrive in quick succession; repainting waits for a real change.
    if (row == m_indicatorRow && column == m_indicatorColumn)
        return;
    m_indicatorRow = row;
    m_indicatorColumn = column;
    viewport()->update();
}

void UI_DragListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (!m_dragging || count() == 0)
        return;
    const bool afterLast = m_indicatorRow < 0;
    QListWidgetItem* cell = item(afterLast ? count() - 1 : m_indicatorRow);
    if (!cell)
        return;
    const QRect rect = visualItemRect(cell);
    const int width = viewport()->width();
    QPainter painter(viewport());
    painter.setBrush(painter.pen().color());
    painter.drawRect(QRect(0, afterLast ? rect.bottom() - 1 : rect.top(), width, 2));
}
