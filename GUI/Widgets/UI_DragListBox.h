#pragma once

#include <QDrag>
#include <QListWidget>
#include <QPoint>

class QMimeData;

// A list whose rows the user reorders by dragging them inside the list. It
// draws an insertion line while dragging and reports a finished move with
// ItemMoved; the owner makes the move (usually with MoveItem).
class UI_DragListBox : public QListWidget
{
    Q_OBJECT

public:
    // The drag of one row: the row's index as 4 bytes in host order.
    class DragObject : public QDrag
    {
    public:
        static constexpr const char* MIME_TYPE = "application/kvo.ui.draglistbox";

        DragObject(int row, QObject* dragSource);

        static bool canDecode(const QMimeData* data);
        // True, with the index, when the data of this type is exactly 4 bytes.
        static bool decode(const QMimeData* data, int& index);
    };

    UI_DragListBox(QWidget* parent, const char* name, Qt::WindowFlags flags = {});

    // Takes the item at `source` out and inserts it before the row
    // `destination` named before the removal; `destination` receives the
    // row where it landed, which becomes current.
    void MoveItem(int source, int& destination);

    // What a drop of `data` from `source` at a point of the viewport does:
    // true when it was taken (and ItemMoved emitted). The drop handler
    // calls it; only this list's own rows are taken.
    bool Drop(const QMimeData* data, const QObject* source, const QPoint& position);

    bool IsDragging() const { return m_dragging; }
    // The row and column before which the insertion line goes; (-1, -1)
    // after the last item.
    int IndicatorRow() const { return m_indicatorRow; }
    int IndicatorColumn() const { return m_indicatorColumn; }

Q_SIGNALS:
    void ItemMoved(int source, int destination);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Runs the drag; the platform's drag loop unless a test replaces it.
    virtual Qt::DropAction ExecDrag(DragObject* drag);

private:
    // The row the data carries when it comes from this list and names one
    // of its rows; -1 otherwise.
    int OwnRow(const QMimeData* data, const QObject* source) const;
    void SetIndicator(int row, int column);

    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_indicatorRow = -1;
    int m_indicatorColumn = -1;
};
