/*
 * Shows one set of items either as icons or as a table, by stacking a list widget and a tree
 * widget and keeping both filled. Each UI_MultipleListViewItem owns one item in either widget and
 * writes to both. setMode picks the widget to show and reconfigures the list widget for the two
 * icon modes. User input enters through the subclassed views, and Connect turns their signals into
 * common ones by mapping the widget item back to its owner. Counting, indexing and deletion go by
 * the icon view, text search by the detail view.
 */
#include "UI_MultipleListView.h"

#include "GUT_CmdUI.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace {

// The size of large icons before a product configuration is registered.
constexpr int kDefaultLargeIcon = 125;

int LargeIconSide(UT_Config::IntConfig_t key)
{
    const UT_Config* config = UT_Config::Instance();
    // Without a configuration, or with a stored side of zero or less, the default keeps the icon
    // and grid sizes positive.
    const int side = config ? config->GetConfig(key) : kDefaultLargeIcon;
    return side > 0 ? side : kDefaultLargeIcon;
}

bool IsReturn(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// ---- IconView

IconView::IconView(UI_MultipleListView* owner)
    : QListWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("icon view"));
    m_renameTimer.setSingleShot(true);
    // The wait between the second click on a selected item and the opening of its editor.
    // OnStartRename looks the selection up again afterwards, because it may have changed in the
    // meantime.
    m_renameTimer.setInterval(850);
    connect(&m_renameTimer, &QTimer::timeout, this, &IconView::OnStartRename);
    // itemChanged reports changes made by the program as well as edits by the user, so a setText
    // also leads to itemRenamed.
    connect(this, &QListWidget::itemChanged, this, &IconView::onItemChange);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &IconView::onAddItem);
}

QListWidgetItem* IconView::SingleSelection() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Runs ahead of the list's own handling, so currentItem() in these signals is the item that was
// current before the event; it can be null.
void IconView::BeforeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (mouse->button() == Qt::RightButton)
            Q_EMIT rightButtonPressed(currentItem(), global);
        Q_EMIT mouseButtonPressed(int(mouse->button()), currentItem(), global);
        break;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
            Q_EMIT returnPressed(currentItem());
        break;
    case QEvent::ContextMenu:
        Q_EMIT contextMenuRequested(currentItem(), static_cast<QContextMenuEvent*>(event)->globalPos());
        break;
    default:
        break;
    }
}

// Runs after the events of both the view and its viewport, so that mousePressEvent can compare
// with the selection the previous event left. The persistent index follows its row when others are
// inserted or removed, and turns invalid when its own row goes.
void IconView::AfterEvent()
{
    QListWidgetItem* single = SingleSelection();
    m_lastSingleSelection = single ? QPersistentModelIndex(indexFromItem(single)) : QPersistentModelIndex();
}

bool IconView::event(QEvent* event)
{
    // Accepting the override makes Qt deliver Return as an ordinary key press instead of
    // triggering a shortcut, so it can finish the rename.
    if (event->type() == QEvent::ShortcutOverride && m_renaming) {
        QListWidget::event(event);
        if (IsReturn(static_cast<QKeyEvent*>(event)))
            event->accept();
        AfterEvent();
        return true;
    }
    BeforeEvent(event);
    const bool handled = QListWidget::event(event);
    AfterEvent();
    return handled;
}

// Mouse and context-menu events reach the view through its viewport.
bool IconView::viewportEvent(QEvent* event)
{
    BeforeEvent(event);
    const bool handled = QListWidget::viewportEvent(event);
    AfterEvent();
    return handled;
}

void IconView::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    // The list may leave Return unaccepted, and it would then travel on to the parent, where it
    // could press a dialog's default button. During a rename it stops here.
    if (m_renaming && IsReturn(event))
        event->accept();
}

void IconView::mousePressEvent(QMouseEvent* event)
{
    // The selection before this press: event() updates it only afterwards.
    const QPersistentModelIndex before = m_lastSingleSelection;
    QListWidget::mousePressEvent(event);
    QListWidgetItem* single = SingleSelection();
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) && single) {
        const QModelIndex selected = indexFromItem(single);
        // The first click on an item finds another selection or none and gives false; a second
        // click on the same item gives true, which lets the release start the rename delay.
        m_clickAgain = before.isValid() && before == selected;
        m_lastSingleSelection = selected;
    } else {
        m_lastSingleSelection = QPersistentModelIndex();
    }
}

void IconView::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) && SingleSelection() && m_clickAgain) {
        // Used up here, so that one press starts the timer at most once.
        m_clickAgain = false;
        m_renameTimer.start();
    }
}

void IconView::OnStartRename()
{
    if (QListWidgetItem* single = SingleSelection())
        RenameItem(single);
}

void IconView::RenameItem(QListWidgetItem* item)
{
    // Set here because editItem does not pass the EditKeyPressed trigger that edit() looks for.
    m_renaming = true;
    editItem(item);
}

bool IconView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == QAbstractItemView::EditKeyPressed)
        m_renaming = true;
    return QListWidget::edit(index, trigger, event);
}

void IconView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Accepted and cancelled edits both end here, which gives Return its usual meaning back.
    m_renaming = false;
    QListWidget::closeEditor(editor, hint);
}

void IconView::onItemChange(QListWidgetItem* item)
{
    Q_EMIT itemRenamed(item, item ? item->text() : QString());
}

void IconView::onAddItem(QModelIndex, int, int) { }

bool IconView::SelectAllAllowed() const
{
    const auto mode = selectionMode();
    return mode == MultiSelection || mode == ExtendedSelection || mode == ContiguousSelection;
}

void IconView::selectAll()
{
    if (SelectAllAllowed())
        QListWidget::selectAll();
}

void IconView::updateSelectAll(GUT_CmdUI* commandUI)
{
    // The same test as in selectAll, so the command is enabled exactly when selectAll would act.
    // It depends on the selection mode, not on whether there are items.
    if (commandUI)
        commandUI->SetEnabled(SelectAllAllowed());
}

void IconView::startDrag(Qt::DropActions actions)
{
    // Takes the place of the list widget's own drag; icon drags are left wholly to the owner.
    m_owner->startDrag(actions);
}

// ---- IconViewItemDelegate

QSize IconViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A size set on the item itself wins over the computed one.
    const QVariant hint = index.data(Qt::SizeHintRole);
    if (hint.isValid())
        return hint.toSize();
    QStyleOptionViewItem opt = setOptions(index, option);
    QRect decoration = rect(opt, index, Qt::DecorationRole);
    QRect check = index.data(Qt::CheckStateRole).isValid() ? doCheck(opt, opt.rect, Qt::Checked) : QRect();
    QRect text;
    // The text rectangle goes in empty, so the cell is just the area that the icon and the check
    // box, if there is one, cover together.
    doLayout(opt, &check, &decoration, &text, true);
    return (decoration | check).size();
}

// Painting no text matches sizeHint, which reserves no room for it. The item's text still serves
// comparison and renaming.
void IconViewItemDelegate::drawDisplay(QPainter*, const QStyleOptionViewItem&, const QRect&, const QString&) const { }

// ---- ListView

ListView::ListView(UI_MultipleListView* owner)
    : QTreeWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("list view"));
    setRootIsDecorated(false);
    // A tree widget starts with one column. Starting from none lets addColumn give the first added
    // column index 0.
    setColumnCount(0);
}

bool ListView::event(QEvent* event)
{
    // IconView keeps a flag for this; here the view's own state tells whether an editor is open.
    if (event->type() == QEvent::ShortcutOverride && state() == EditingState
        && IsReturn(static_cast<QKeyEvent*>(event))) {
        QTreeWidget::event(event);
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // Read before the base call, which may change the state. Return pressed during an edit is not
    // reported as returnPressed.
    const bool renaming = state() == EditingState;
    if (!renaming && event->key() == Qt::Key_Return)
        Q_EMIT returnPressed(currentItem());
    QTreeWidget::keyPressEvent(event);
    if (renaming && IsReturn(event))
        event->accept();
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    // The signals go out before the tree handles the press, so listeners still find the old
    // selection. The item is the one under the pointer, null below the last row; the column is -1
    // beyond the last one.
    const QPoint position = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(position);
    const int column = columnAt(position.x());
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonPressed(item, global, column);
    Q_EMIT mouseButtonPressed(int(event->button()), item, global, column);
    QTreeWidget::mousePressEvent(event);
}

void ListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint position = viewport()->mapFrom(this, event->pos());
    Q_EMIT contextMenuRequested(itemAt(position), event->globalPos(), columnAt(position.x()));
}

void ListView::startDrag(Qt::DropActions actions)
{
    // A null drag object means that nothing is dragged.
    if (QDrag* drag = m_owner->dragObject())
        drag->exec(actions);
}

// ---- items

IconViewItem::IconViewItem(UI_MultipleListViewItem* owner, QListWidget* view)
    : QListWidgetItem(view, QListWidgetItem::UserType)
    , m_owner(owner)
{ }

ListViewItem::ListViewItem(UI_MultipleListViewItem* owner, QTreeWidget* view)
    : QTreeWidgetItem(view, QTreeWidgetItem::UserType)
    , m_owner(owner)
{ }

bool ListViewItem::operator<(const QTreeWidgetItem& other) const
{
    // Sorting the tree calls this. An item that is not a ListViewItem reaches compare as a null
    // owner, and an item outside a tree is compared by column 0, ascending.
    const auto* tagged = dynamic_cast<const ListViewItem*>(&other);
    const UI_MultipleListViewItem* otherOwner = tagged && tagged->m_tag == kTag ? tagged->m_owner : nullptr;
    const QTreeWidget* view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    const bool ascending = !view || view->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    return m_owner && m_owner->compare(otherOwner, column, ascending) < 0;
}

UI_MultipleListViewItem::UI_MultipleListViewItem(UI_MultipleListView* parent)
    : m_iconItem(new IconViewItem(this, parent ? parent->iconView() : nullptr))
    , m_detailItem(new ListViewItem(this, parent ? parent->listView() : nullptr))
    , m_parent(parent)
{ }

UI_MultipleListViewItem::~UI_MultipleListViewItem()
{
    // Qt's item destructors take the items out of their widgets, so deleting an owner shortens
    // both views. The loops in ~UI_MultipleListView and clear() rely on this to end.
    delete m_iconItem;
    delete m_detailItem;
}

int UI_MultipleListViewItem::compare(const UI_MultipleListViewItem* other, int column, bool) const
{
    // The texts compared are those of the mode in use: the icon text in both icon modes, the given
    // column in the detail list. An item without a list is treated as in LargeIcons, and a null
    // `other` as empty text. The direction is ignored, since the tree applies it to the result
    // itself.
    const UI_MultipleListView::Mode mode = m_parent ? m_parent->mode() : UI_MultipleListView::LargeIcons;
    if (mode == UI_MultipleListView::LargeIcons || mode == UI_MultipleListView::SmallIconList)
        return QString::localeAwareCompare(m_iconItem->text(), other ? other->m_iconItem->text() : QString());
    if (mode == UI_MultipleListView::DetailList)
        return QString::localeAwareCompare(
            m_detailItem->text(column), other ? other->m_detailItem->text(column) : QString());
    return 0;
}

void UI_MultipleListViewItem::setText(int column, const QString& text)
{
    // The icon item has one text, that of column 0; the other columns exist in the tree alone.
    if (column == 0)
        m_iconItem->setText(text);
    m_detailItem->setText(column, text);
}

void UI_MultipleListViewItem::setPixmaps(const QPixmap& small, const QPixmap& large)
{
    // Both sizes are kept, because the icon view needs the other one when the mode changes.
    m_small = small.copy();
    m_large = large.copy();
    updateIconViewIcon();
    m_detailItem->setIcon(0, QIcon(m_small));
}

void UI_MultipleListViewItem::updateIconViewIcon()
{
    const bool large = m_parent && m_parent->mode() == UI_MultipleListView::LargeIcons;
    m_iconItem->setIcon(QIcon(large ? m_large : m_small));
}

void UI_MultipleListViewItem::setDragEnabled(bool enabled)
{
    m_iconItem->setFlags(
        enabled ? m_iconItem->flags() | Qt::ItemIsDragEnabled : m_iconItem->flags() & ~Qt::ItemIsDragEnabled);
    m_detailItem->setFlags(
        enabled ? m_detailItem->flags() | Qt::ItemIsDragEnabled : m_detailItem->flags() & ~Qt::ItemIsDragEnabled);
}

void UI_MultipleListViewItem::setRenameEnabled(int column, bool enabled)
{
    // Because the tree item has one flag for its whole row, the last call decides for it: enabling
    // column 0 and then disabling column 1 leaves the icon editable, but no column of the tree
    // item.
    if (column == 0)
        m_iconItem->setFlags(
            enabled ? m_iconItem->flags() | Qt::ItemIsEditable : m_iconItem->flags() & ~Qt::ItemIsEditable);
    // The tree item edits every column or none.
    m_detailItem->setFlags(
        enabled ? m_detailItem->flags() | Qt::ItemIsEditable : m_detailItem->flags() & ~Qt::ItemIsEditable);
}

void UI_MultipleListViewItem::rename(int column)
{
    if (!m_parent)
        return;
    const UI_MultipleListView::Mode mode = m_parent->mode();
    // In the icon modes any column but 0 is ignored. RenameItem is used instead of a plain
    // editItem because it sets the flag that keeps Return within the rename.
    if ((mode == UI_MultipleListView::LargeIcons || mode == UI_MultipleListView::SmallIconList) && column == 0)
        m_parent->iconView()->RenameItem(m_iconItem);
    else if (mode == UI_MultipleListView::DetailList)
        m_parent->listView()->editItem(m_detailItem, column);
}

// ---- UI_MultipleListView

UI_MultipleListView::UI_MultipleListView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QStackedWidget(parent)
    , m_iconView(new IconView(this))
    , m_listView(new ListView(this))
    , m_mode(static_cast<Mode>(-1))
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    m_iconView->setFrameShape(QFrame::NoFrame);
    m_listView->setFrameShape(QFrame::NoFrame);
    addWidget(m_iconView);
    addWidget(m_listView);
    // m_mode starts at -1 so that this call is not taken for a repeat of the current mode and
    // really sets the view up.
    setMode(SmallIconList);

    m_iconView->setResizeMode(QListView::Adjust);
    m_iconView->setMovement(QListView::Static);
    // Has to follow setMovement, because Static movement turns dragging off.
    m_iconView->setDragEnabled(true);
    m_iconView->setDropIndicatorShown(true);
    m_iconView->setTextElideMode(Qt::ElideRight);
    // Double clicks are thereby free for the doubleClicked signal; renaming by mouse goes through
    // the timer of IconView.
    m_iconView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // A view does not own its delegate, so the parent given here is what deletes it.
    m_iconView->setItemDelegate(new IconViewItemDelegate(m_iconView));
    Connect();
}

UI_MultipleListView::~UI_MultipleListView()
{
    // Deleting an owner removes row 0 and its tree item, which moves the loop on. It must run
    // here, while the child views still exist: they would delete their own items later, but not
    // the owners. Every row has to be an IconViewItem for the cast to hold.
    while (m_iconView->count() > 0) {
        auto* item = static_cast<IconViewItem*>(m_iconView->item(0));
        delete item->Owner();
    }
}

UI_MultipleListViewItem* UI_MultipleListView::OwnerOf(QListWidgetItem* item)
{
    // A null item gives null, so the signal handlers can pass on a missing current item without a
    // test of their own.
    auto* own = dynamic_cast<IconViewItem*>(item);
    return own ? own->Owner() : nullptr;
}

UI_MultipleListViewItem* UI_MultipleListView::OwnerOf(QTreeWidgetItem* item)
{
    auto* own = dynamic_cast<ListViewItem*>(item);
    return own && own->Tag() == ListViewItem::kTag ? own->Owner() : nullptr;
}

void UI_MultipleListView::Connect()
{
    using Self = UI_MultipleListView;
    IconView* icons = m_iconView;
    ListView* list = m_listView;
    // Both views stay connected in every mode. Calls that change both, such as setCurrentItem and
    // setSelected, can therefore send a signal from each.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(icons), static_cast<QAbstractItemView*>(list)}) {
        connect(view->horizontalScrollBar(), &QScrollBar::sliderPressed, this, &Self::horizontalSliderPressed);
        connect(view->horizontalScrollBar(), &QScrollBar::sliderReleased, this, &Self::horizontalSliderReleased);
        connect(view->verticalScrollBar(), &QScrollBar::sliderPressed, this, &Self::verticalSliderPressed);
        connect(view->verticalScrollBar(), &QScrollBar::sliderReleased, this, &Self::verticalSliderReleased);
        connect(view, &QAbstractItemView::viewportEntered, this, &Self::onViewport);
    }

    connect(icons, &QListWidget::itemSelectionChanged, this, qOverload<>(&Self::selectionChanged));
    // The icon view names the item in selectionChanged on a click, before clicked; the detail view
    // does so whenever its selection changes.
    connect(icons, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Q_EMIT selectionChanged(OwnerOf(item));
        Q_EMIT clicked(OwnerOf(item));
    });
    connect(icons, &QListWidget::currentItemChanged, this,
        [this](QListWidgetItem* current, QListWidgetItem*) { Q_EMIT currentChanged(OwnerOf(current)); });
    connect(icons, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) { Q_EMIT pressed(OwnerOf(item)); });
    // Qt's signal carries no position, so the global cursor position is sent. Icon items always
    // report column 0.
    connect(icons, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { Q_EMIT doubleClicked(OwnerOf(item), QCursor::pos(), 0); });
    connect(
        icons, &IconView::returnPressed, this, [this](QListWidgetItem* item) { Q_EMIT returnPressed(OwnerOf(item)); });
    connect(icons, &IconView::rightButtonPressed, this,
        [this](QListWidgetItem* item, QPoint at) { Q_EMIT rightButtonPressed(OwnerOf(item), at, 0); });
    connect(icons, &IconView::mouseButtonPressed, this, [this](int button, QListWidgetItem* item, QPoint at) {
        Q_EMIT mouseButtonPressed(button, OwnerOf(item), at, 0);
    });
    connect(icons, &IconView::contextMenuRequested, this,
        [this](QListWidgetItem* item, QPoint at) { Q_EMIT contextMenuRequested(OwnerOf(item), at, 0); });
    connect(icons, &IconView::itemRenamed, this,
        [this](QListWidgetItem* item, const QString& text) { Q_EMIT itemRenamed(OwnerOf(item), 0, text); });

    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        Q_EMIT selectionChanged();
        // This names the current item, which need not be a selected one.
        Q_EMIT selectionChanged(OwnerOf(m_listView->currentItem()));
    });
    connect(list, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* current, QTreeWidgetItem*) { Q_EMIT currentChanged(OwnerOf(current)); });
    connect(
        list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Q_EMIT clicked(OwnerOf(item)); });
    connect(
        list, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int) { Q_EMIT pressed(OwnerOf(item)); });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item, int column) { Q_EMIT doubleClicked(OwnerOf(item), QCursor::pos(), column); });
    connect(
        list, &ListView::returnPressed, this, [this](QTreeWidgetItem* item) { Q_EMIT returnPressed(OwnerOf(item)); });
    connect(list, &ListView::rightButtonPressed, this,
        [this](QTreeWidgetItem* item, QPoint at, int column) { Q_EMIT rightButtonPressed(OwnerOf(item), at, column); });
    connect(
        list, &ListView::mouseButtonPressed, this, [this](int button, QTreeWidgetItem* item, QPoint at, int column) {
            Q_EMIT mouseButtonPressed(button, OwnerOf(item), at, column);
        });
    connect(list, &ListView::contextMenuRequested, this, [this](QTreeWidgetItem* item, QPoint at, int column) {
        Q_EMIT contextMenuRequested(OwnerOf(item), at, column);
    });
    connect(list, &QTreeWidget::itemChanged, this,
        [this](QTreeWidgetItem* item, int column) { Q_EMIT itemRenamed(OwnerOf(item), column, item->text(column)); });
}

void UI_MultipleListView::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    // Stored before the views are set up, because updateIconViewIcon asks mode() which pixmap to
    // use.
    m_mode = mode;
    if (mode == LargeIcons) {
        const int w = LargeIconSide(UT_ConfigKey::kLibraryItemWidth);
        const int h = LargeIconSide(UT_ConfigKey::kLibraryItemHeight);
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setResizeMode(QListView::Adjust);
        m_iconView->setDragEnabled(true);
        m_iconView->setAcceptDrops(true);
        m_iconView->setSpacing(0);
        m_iconView->setUniformItemSizes(true);
        // A cell is 5 % larger than the icon, rounded down: the default side of 125 gives 131.25
        // and so 131.
        m_iconView->setGridSize(QSize(int(std::floor(w * 1.05)), int(std::floor(h * 1.05))));
        m_iconView->setIconSize(QSize(w, h));
        m_iconView->setLayoutMode(QListView::Batched);
    } else if (mode == SmallIconList) {
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setDragEnabled(true);
        m_iconView->setAcceptDrops(true);
        m_iconView->setSpacing(1);
        m_iconView->setUniformItemSizes(false);
        // An invalid size switches off the grid of the large icons, so each row takes the size of
        // its own contents.
        m_iconView->setGridSize(QSize());
        m_iconView->setIconSize(QSize(20, 20));
        m_iconView->setLayoutMode(QListView::SinglePass);
    }
    if ((mode == LargeIcons || mode == SmallIconList) && m_iconModeApplied != mode) {
        updateIconViewIcons();
        m_iconModeApplied = mode;
    }
    if (mode == LargeIcons || mode == SmallIconList)
        setCurrentWidget(m_iconView);
    else if (mode == DetailList)
        setCurrentWidget(m_listView);
    // Sent last, so that listeners find the new view already in front.
    Q_EMIT modeChanged(mode);
}

void UI_MultipleListView::setSelectionMode(SelectionMode mode)
{
    QAbstractItemView::SelectionMode selection;
    switch (mode) {
    case Single:
        selection = QAbstractItemView::SingleSelection;
        break;
    case Multi:
        selection = QAbstractItemView::MultiSelection;
        break;
    case Extended:
        selection = QAbstractItemView::ExtendedSelection;
        break;
    case NoSelection:
        selection = QAbstractItemView::NoSelection;
        break;
    // An unknown value leaves both views with the mode they had.
    default:
        return;
    }
    m_iconView->setSelectionMode(selection);
    m_listView->setSelectionMode(selection);
}

int UI_MultipleListView::count() const
{
    // Both views hold one entry per item, so either could count. Indexes follow the icon view's
    // order, which sorting the detail view does not change.
    return m_iconView->count();
}

UI_MultipleListViewItem* UI_MultipleListView::itemAt(int index) const
{
    if (index < 0 || index >= m_iconView->count())
        return nullptr;
    return OwnerOf(m_iconView->item(index));
}

UI_MultipleListViewItem* UI_MultipleListView::itemAt(const QPoint& position) const
{
    // The position is relative to the widget that viewport() returns for the current mode.
    if (m_mode == DetailList)
        return OwnerOf(m_listView->itemAt(position));
    return OwnerOf(m_iconView->itemAt(position));
}

int UI_MultipleListView::index(const UI_MultipleListViewItem* item) const
{
    return item ? m_iconView->row(item->iconItem()) : -1;
}

UI_MultipleListViewItem* UI_MultipleListView::findItem(const QString& text, int column, Qt::MatchFlags flags) const
{
    // The tree is searched in every mode, since it alone has the texts of all columns. The first
    // match wins.
    const QList<QTreeWidgetItem*> found = m_listView->findItems(text, flags, column);
    return found.isEmpty() ? nullptr : OwnerOf(found.front());
}

UI_MultipleListViewItem* UI_MultipleListView::selectedItem() const
{
    // Goes by the current item, not by the selection. An icon view without a current item falls
    // through to the tree's.
    if (m_mode == LargeIcons || m_mode == SmallIconList) {
        if (QListWidgetItem* current = m_iconView->currentItem())
            return OwnerOf(current);
    }
    return OwnerOf(m_listView->currentItem());
}

void UI_MultipleListView::setCurrentItem(UI_MultipleListViewItem* item)
{
    // Both views are kept in step, so a change of mode keeps the current item; null clears it in
    // both.
    m_iconView->setCurrentItem(item ? item->iconItem() : nullptr);
    m_listView->setCurrentItem(item ? item->detailItem() : nullptr);
}

void UI_MultipleListView::setSelected(UI_MultipleListViewItem* item, bool selected)
{
    if (!item)
        return;
    item->iconItem()->setSelected(selected);
    item->detailItem()->setSelected(selected);
}

void UI_MultipleListView::clearSelection()
{
    m_iconView->clearSelection();
    m_listView->clearSelection();
}

void UI_MultipleListView::clear()
{
    // The owners go first, taking their items out of both views. Clearing the widgets alone would
    // delete the items and leave the owners with dangling pointers.
    while (m_iconView->count() > 0)
        delete OwnerOf(m_iconView->item(0));
    m_iconView->clear();
    m_listView->clear();
}

QWidget* UI_MultipleListView::viewport() const
{
    return m_mode == DetailList ? m_listView->viewport() : m_iconView->viewport();
}

void UI_MultipleListView::triggerUpdate()
{
    if (m_mode == LargeIcons || m_mode == SmallIconList)
        m_iconView->viewport()->update();
    else if (m_mode == DetailList)
        m_listView->viewport()->update();
}

void UI_MultipleListView::addColumn(const QString& label, int width)
{
    // The old count is the index of the new column: with two columns present, the new one is 2. A
    // negative width keeps the tree's default.
    const int column = m_listView->columnCount();
    m_listView->setColumnCount(column + 1);
    m_listView->headerItem()->setText(column, label);
    if (width >= 0)
        m_listView->setColumnWidth(column, width);
}

void UI_MultipleListView::setColumnAlignment(int column, int alignment)
{
    // Affects the header text, not the cells below it.
    m_listView->headerItem()->setTextAlignment(column, Qt::Alignment(alignment));
}

void UI_MultipleListView::updateIconViewIcons()
{
    for (int row = 0; row < m_iconView->count(); ++row) {
        if (UI_MultipleListViewItem* owner = OwnerOf(m_iconView->item(row)))
            owner->updateIconViewIcon();
    }
}

QDrag* UI_MultipleListView::dragObject()
{
    // With null, ListView::startDrag starts no drag.
    return nullptr;
}

// IconView::startDrag ends up here, so dragging an icon does nothing in this class.
void UI_MultipleListView::startDrag(Qt::DropActions) { }
