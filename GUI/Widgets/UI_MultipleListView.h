#pragma once

#include <QItemDelegate>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

class GUT_CmdUI;
class QDrag;
class UI_MultipleListView;
class UI_MultipleListViewItem;

// The list widget of the two icon modes. A slow second click on the item
// that is already the only selection opens its name for editing.
class IconView : public QListWidget
{
    Q_OBJECT

public:
    explicit IconView(UI_MultipleListView* owner);

    bool IsRenaming() const { return m_renaming; }
    // The 850 ms wait of the slow second click.
    QTimer& RenameTimer() { return m_renameTimer; }
    // Marks the view renaming and opens the editor of `item`.
    void RenameItem(QListWidgetItem* item);

Q_SIGNALS:
    void contextMenuRequested(QListWidgetItem* item, QPoint globalPosition);
    void returnPressed(QListWidgetItem* item);
    void rightButtonPressed(QListWidgetItem* item, QPoint globalPosition);
    void mouseButtonPressed(int button, QListWidgetItem* item, QPoint globalPosition);
    void itemRenamed(QListWidgetItem* item, QString text);

public Q_SLOTS:
    void selectAll() override;
    void updateSelectAll(GUT_CmdUI* commandUI);
    void OnStartRename();

protected Q_SLOTS:
    void onItemChange(QListWidgetItem* item);
    void onAddItem(QModelIndex parent, int first, int last);
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    bool SelectAllAllowed() const;
    QListWidgetItem* SingleSelection() const;
    // The signals sent before the view handles an event, and the single
    // selection noted after it.
    void BeforeEvent(QEvent* event);
    void AfterEvent();

    UI_MultipleListView* m_owner;
    bool m_renaming = false;
    bool m_clickAgain = false;
    QPersistentModelIndex m_lastSingleSelection;
    QTimer m_renameTimer;
};

// Draws the icon and check box of an icon-view item, no text.
class IconViewItemDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void drawDisplay(
        QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text) const override;
};

// The tree list of the detail mode.
class ListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ListView(UI_MultipleListView* owner);

Q_SIGNALS:
    // What the tree widget does not report itself.
    void returnPressed(QTreeWidgetItem* item);
    void rightButtonPressed(QTreeWidgetItem* item, QPoint globalPosition, int column);
    void mouseButtonPressed(int button, QTreeWidgetItem* item, QPoint globalPosition, int column);
    void contextMenuRequested(QTreeWidgetItem* item, QPoint globalPosition, int column);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    UI_MultipleListView* m_owner;
};

class IconViewItem : public QListWidgetItem
{
public:
    IconViewItem(UI_MultipleListViewItem* owner, QListWidget* view);
    UI_MultipleListViewItem* Owner() const { return m_owner; }

private:
    UI_MultipleListViewItem* m_owner;
};

class ListViewItem : public QTreeWidgetItem
{
public:
    static constexpr int kTag = 12345678;

    ListViewItem(UI_MultipleListViewItem* owner, QTreeWidget* view);
    UI_MultipleListViewItem* Owner() const { return m_owner; }
    int Tag() const { return m_tag; }

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    UI_MultipleListViewItem* m_owner;
    int m_tag = kTag;
};

// One item of the switchable view, with its picture in both views.
class UI_MultipleListViewItem
{
public:
    explicit UI_MultipleListViewItem(UI_MultipleListView* parent);
    virtual ~UI_MultipleListViewItem();
    UI_MultipleListViewItem(const UI_MultipleListViewItem&) = delete;
    UI_MultipleListViewItem& operator=(const UI_MultipleListViewItem&) = delete;

    // Negative, zero or positive as this item sorts before, with or after
    // `other` (none sorts as an empty text).
    virtual int compare(const UI_MultipleListViewItem* other, int column, bool ascending) const;

    UI_MultipleListView* parent() const { return m_parent; }
    IconViewItem* iconItem() const { return m_iconItem; }
    ListViewItem* detailItem() const { return m_detailItem; }

    void setText(int column, const QString& text);
    void setPixmaps(const QPixmap& small, const QPixmap& large);
    // The icon-view icon for the current mode: large in mode 0, small else.
    void updateIconViewIcon();
    void setDragEnabled(bool enabled);
    void setRenameEnabled(int column, bool enabled);
    void rename(int column);

private:
    QPixmap m_small;
    QPixmap m_large;
    IconViewItem* m_iconItem;
    ListViewItem* m_detailItem;
    UI_MultipleListView* m_parent;
};

// The same items as large icons, as a list of small icons or as a detail
// list with columns. Whatever view shows, one set of signals reports the
// item concerned. Deriving classes supply the drags.
class UI_MultipleListView : public QStackedWidget
{
    Q_OBJECT

public:
    enum Mode : int
    {
        LargeIcons = 0,
        SmallIconList = 1,
        DetailList = 2
    };
    enum SelectionMode : int
    {
        Single = 0,
        Multi = 1,
        Extended = 2,
        NoSelection = 3
    };

    UI_MultipleListView(QWidget* parent, const char* name, Qt::WindowFlags flags = {});
    ~UI_MultipleListView() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void setSelectionMode(SelectionMode mode);

    int count() const;
    UI_MultipleListViewItem* itemAt(int index) const;
    UI_MultipleListViewItem* itemAt(const QPoint& position) const;
    int index(const UI_MultipleListViewItem* item) const;
    UI_MultipleListViewItem* findItem(const QString& text, int column, Qt::MatchFlags flags) const;
    UI_MultipleListViewItem* selectedItem() const;
    void setCurrentItem(UI_MultipleListViewItem* item);
    void setSelected(UI_MultipleListViewItem* item, bool selected);
    void clearSelection();
    // Empties both views and deletes their items.
    void clear();
    QWidget* viewport() const;
    void triggerUpdate();
    void addColumn(const QString& label, int width);
    void setColumnAlignment(int column, int alignment);
    void updateIconViewIcons();

    IconView* iconView() const { return m_iconView; }
    ListView* listView() const { return m_listView; }

    // The drag of the detail list; none here.
    virtual QDrag* dragObject();
    // Starts a drag from the icon view; nothing here.
    virtual void startDrag(Qt::DropActions actions);

Q_SIGNALS:
    void horizontalSliderPressed();
    void horizontalSliderReleased();
    void verticalSliderPressed();
    void verticalSliderReleased();
    void selectionChanged();
    void selectionChanged(UI_MultipleListViewItem* item);
    void currentChanged(UI_MultipleListViewItem* item);
    void clicked(UI_MultipleListViewItem* item);
    void pressed(UI_MultipleListViewItem* item);
    void doubleClicked(UI_MultipleListViewItem* item, QPoint globalPosition, int column);
    void returnPressed(UI_MultipleListViewItem* item);
    void rightButtonPressed(UI_MultipleListViewItem* item, QPoint globalPosition, int column);
    void mouseButtonPressed(int button, UI_MultipleListViewItem* item, QPoint globalPosition, int column);
    void contextMenuRequested(UI_MultipleListViewItem* item, QPoint globalPosition, int column);
    void itemRenamed(UI_MultipleListViewItem* item, int column, QString text);
    void modeChanged(UI_MultipleListView::Mode mode);
    void onViewport();

private:
    void Connect();
    static UI_MultipleListViewItem* OwnerOf(QListWidgetItem* item);
    static UI_MultipleListViewItem* OwnerOf(QTreeWidgetItem* item);

    IconView* m_iconView;
    ListView* m_listView;
    Mode m_mode;
    Mode m_iconModeApplied = LargeIcons;
};
