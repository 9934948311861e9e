#pragma once

#include "UI_DragListBox.h"
#include "UT_String.h"

// moc cannot parse the standard headers the drop mode pulls in.
#ifndef Q_MOC_RUN
#include "DS_WebQuibGridObservable.h"
#endif

#include <QListWidgetItem>
#include <QRect>
#include <QString>

class CQYRListBox;
class DS_DopeSheetGrid;

// One row of the element list: a level of the exposure sheet, by its index
// in the scene's composition order, with its name and whether it is shown.
class DS_ElementListItem : public QListWidgetItem
{
public:
    static constexpr int kType = QListWidgetItem::UserType + 16;

    // Inserted after `after`, or first when it is null.
    DS_ElementListItem(CQYRListBox* list, DS_ElementListItem* after, int index, const QString& name, bool visible);

    int GetIndex() const { return m_index; }
    const QString& GetName() const { return m_name; }
    bool IsVisible() const { return m_visible; }
    // Whether the global point lies on the item's check box.
    bool OnVisibilityPixmap(const QPoint& globalPos) const;
    int height(const CQYRListBox& list) const;
    int width(const CQYRListBox& list) const;

private:
    CQYRListBox* m_list;
    int m_index;
    QString m_name;
    bool m_visible;
};

// The element list beside the exposure grid: one row per level the sheet can
// show, in the grid's order, with a check box that shows or hides the level;
// a click on a name scrolls the grid to it and a drag reorders the levels.
// It changes nothing itself: each gesture goes out as a grid notice.
class CQYRListBox : public UI_DragListBox, public DS_WebQuibGridObservable
{
    Q_OBJECT

public:
    static constexpr int kInitialWidth = 110;

    CQYRListBox(DS_DopeSheetGrid* grid, QWidget* parent);

    void Clear();
    // Inserts the row first.
    void AddLevel(int index, const UT_String& name, bool visible);
    int GetVisibleLevelCount() const;
    DS_ElementListItem* Item(int row) const;
    // The check box's place in an item's rectangle.
    QRect VisibilityRect(int itemHeight) const;
    // The move of the row `from` before the row `to` as composition-order
    // indices; `to` is -1 when the move is refused.
    void ConvertMove(int& from, int& to) const;

public Q_SLOTS:
    void OnItemMoved(int from, int to);
    void OnClicked(QListWidgetItem* item, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    Qt::DropAction ExecDrag(DragObject* drag) override;

private:
    // The grid line of a row: the shown rows above it.
    int LineOfRow(int row) const;

    DS_DopeSheetGrid* m_grid;
    QListWidgetItem* m_pressed = nullptr;
    int m_draggedRow = -1;
};
