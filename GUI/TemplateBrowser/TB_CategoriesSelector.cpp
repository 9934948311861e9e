/*
 * Shows the catalogues as a row of picture buttons around the selected one and tells the right
 * pane which catalogue to list. Each button holds an id into the item collection shared with the
 * list, and the collection's element points back to its button, which is how a node's GUID leads
 * to a button. Clicks, the next and previous commands and node selection all end in setSelected,
 * which lays out the row, rewrites the label and notifies the right pane. Covers are composed from
 * a catalogue's folder pictures and its templates' pictures, the latter drawn by the right pane,
 * so they need that pane to be set.
 */
#include "TB_CategoriesSelector.h"

#include "TB_ItemCol.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "TB_CatalogRootNode.h"
#include "TB_CategoriesSelectorDrop.h"
#include "TB_RightListCtrl.h"
#include "TB_TemplateMgr.h"
#include "TB_TemplateNode.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_SkinsManager.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const UT_String kTbSelectorEmptyCover(u"templateBrowser/emptyCatalog.png");

// Without a configuration this is false, and the buttons then show a bare scaled picture instead
// of a book cover.
bool tbSelectorBookCovers()
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_ConfigKey::kCatalogueThumbnails);
}

int32_t tbSelectorInt(UT_Config::IntConfig_t key, int32_t fallback)
{
    const UT_Config* config = UT_Config::Instance();
    return config ? config->GetConfig(key) : fallback;
}

// Null when book covers are off, so callers test isNull before they take a size from it.
QPixmap tbSelectorEmptyCover()
{
    return tbSelectorBookCovers() ? UT_SkinsManager::GetInstance()->LoadPixmap(kTbSelectorEmptyCover) : QPixmap();
}

// A picture file of the catalogue's folder, null when it is none.
QPixmap tbSelectorFolderPicture(const TB_CatalogRootNode& root, const char16_t* name)
{
    PL_FileSpec folder;
    if (!root.GetTemplateFolder(folder))
        return {};
    const QFileInfo file(QString::fromStdU16String(folder.GetFilePath() + UT_String(u"/") + UT_String(name)));
    return file.isFile() ? QPixmap(file.filePath()) : QPixmap();
}

} // namespace

TB_CategoriesSelectorItem::TB_CategoriesSelectorItem(TB_ItemId id, TB_CategoriesSelector* selector)
    : QAbstractButton(selector)
    , m_id(id)
{
    if (tbSelectorBookCovers()) {
        // The selector loads its default picture in its own constructor, before it makes any item.
        m_pixmap = selector->GetDefaultPixmap();
        if (!m_pixmap.isNull())
            resize(m_pixmap.size());
    }
    m_drop = std::make_unique<TB_CategoriesSelectorDrop>(*this, *selector);
}

// Defined here because m_drop's unique_ptr needs the complete TB_CategoriesSelectorDrop to delete
// it.
TB_CategoriesSelectorItem::~TB_CategoriesSelectorItem() = default;

void TB_CategoriesSelectorItem::setPixmap(const QPixmap& picture)
{
    if (picture.isNull())
        return;
    m_pixmap = picture;
    // Marks the picture as set, which makes UpdateThumbnailof leave this item alone until
    // ResetThumbnail clears the flag. Built covers pass through here too, not just pictures chosen
    // by hand.
    m_custom = true;
    resize(picture.size());
    update();
}

// Puts the empty cover back and clears the custom flag, so that the next UpdateThumbnailof builds
// a new cover. With book covers off the old picture stays until a new one replaces it.
void TB_CategoriesSelectorItem::ResetThumbnail()
{
    if (tbSelectorBookCovers()) {
        m_pixmap = tbSelectorEmptyCover();
        if (!m_pixmap.isNull())
            resize(m_pixmap.size());
    }
    m_custom = false;
    update();
}

void TB_CategoriesSelectorItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    double scale = m_scale;
    double opacity = m_opacity;
    // Hovering and pressing each take 0.04 off the scale and add up: the selected item goes from
    // 1.0 to 0.96 under the mouse and to 0.92 while pressed. Either one also makes a faded
    // neighbour fully opaque.
    if (m_hovered) {
        scale -= 0.04;
        opacity = 1.0;
    }
    if (m_pressed) {
        scale -= 0.04;
        opacity = 1.0;
    }
    painter.scale(scale, scale);
    painter.setOpacity(opacity);
    painter.drawPixmap(int((width() - width() * scale) * 0.5), int((height() - height() * scale) * 0.5), m_pixmap);
}

void TB_CategoriesSelectorItem::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    QAbstractButton::mousePressEvent(event);
}

void TB_CategoriesSelectorItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class handles the release, because that is where clicked is emitted
    // and OnCatalogClicked runs.
    m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void TB_CategoriesSelectorItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    QAbstractButton::enterEvent(event);
}

void TB_CategoriesSelectorItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QAbstractButton::leaveEvent(event);
}

TB_CategoriesSelector::TB_CategoriesSelector(TB_ItemCol& collection, QWidget* parent)
    : QWidget(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("Template Browser Left Tree Ctrl"));
    m_defaultPixmap = tbSelectorEmptyCover();
    // The 10 extra pixels leave 5 above the cover, where ScrollTo places the items, and 5 below: a
    // cover 120 high gives a strip of 130.
    setFixedHeight(tbSelectorBookCovers() && !m_defaultPixmap.isNull() ? m_defaultPixmap.height() + 10 : 50);
    GUT_ActionTargetList::RegisterTarget(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("artLibSelectionLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    // Wherever the layout puts it, the text keeps its whole height.
    m_label->setMinimumHeight(m_label->fontMetrics().height() + 2);
    m_label->hide();
    // With no items yet this writes "0 / 0".
    UpdateSelectionLabel();
}

// A label that is still a child is deleted by QWidget, so only one with another parent is deleted
// by hand.
TB_CategoriesSelector::~TB_CategoriesSelector()
{
    GUT_ActionTargetList::UnregisterTarget(this);
    // The label may have moved into a container of the window layout.
    if (m_label && m_label->parent() != this)
        delete m_label;
}

void TB_CategoriesSelector::CrtlSyncToRootNodes()
{
    for (const auto& root : TB_TemplateMgr::GetInstance()->GetRootNodes())
        AddRootCatalog(root.get(), nullptr);
    // Selecting after the loop lays out the row and notifies the right pane once, with all
    // catalogues in place.
    setSelected(First());
}

TB_CategoriesSelectorItem* TB_CategoriesSelector::AddRootCatalog(
    TB_CatalogRootNode* root, TB_CategoriesSelectorItem* after)
{
    return InsertTBItem(TB_ItemElem(root), after);
}

TB_CategoriesSelectorItem* TB_CategoriesSelector::InsertTBItem(
    const TB_ItemElem& element, TB_CategoriesSelectorItem* after)
{
    // The collection hands out the id the button is built with, so the element is added first and
    // gets its pointer to the button afterwards.
    const TB_ItemId id = m_collection.Add(element);
    auto* item = new TB_CategoriesSelectorItem(id, this);
    connect(item, &QAbstractButton::clicked, this, &TB_CategoriesSelector::OnCatalogClicked);
    const auto at = std::find(m_items.begin(), m_items.end(), after);
    // The new item goes right behind after: with A, B, C and after = A the row becomes A, X, B, C.
    // A null or unknown after appends it.
    m_items.insert(after && at != m_items.end() ? at + 1 : m_items.end(), item);
    m_collection.At(id).SetTreeItem(item);
    UpdateThumbnailof(item);
    item->show();
    return item;
}

// Deletes the button first and the collection's element second, since the button is found through
// the element. The selected index is noted before the erase, while it can still be found.
void TB_CategoriesSelector::RemoveTBItem(const TB_ItemElem& element, const TB_ItemId& id)
{
    const int selected = selectedItemNdx();
    auto* item = dynamic_cast<TB_CategoriesSelectorItem*>(element.GetTreeItem());
    const auto at = std::find(m_items.begin(), m_items.end(), item);
    if (at != m_items.end()) {
        m_items.erase(at);
        // Must be cleared before the delete, or m_selected would point to a freed button.
        if (m_selected == item)
            m_selected = nullptr;
        item->disconnect();
        delete item;
    }
    m_collection.RemoveItem(id);
    // Keeps the index rather than the item: when the selected third of five goes, its successor is
    // selected, and when the last goes, the new last one. An index of -1 selects the first.
    setSelectedItemNdx(selected);
    // Needed even when the selection did not change, because the count did: setSelected returns
    // early in that case and leaves the label as it was.
    UpdateSelectionLabel();
}

bool TB_CategoriesSelector::RemoveTBItem(TB_Node*, const UT_Id& id)
{
    TB_CategoriesSelectorItem* item = GetItemFromGuid(id);
    if (!item)
        return false;
    // Copied on purpose: the call below takes the id by reference and deletes the button before it
    // uses the id for the last time.
    const TB_ItemId itemId = item->GetItemId();
    RemoveTBItem(m_collection.At(itemId), itemId);
    return true;
}

bool TB_CategoriesSelector::InsertTBItem(TB_Node* node, const UT_Id& parentId)
{
    TB_CategoriesSelectorItem* parent = GetItemFromGuid(parentId);
    if (!parent || !node)
        return false;
    // The item found for parentId only gives the position: the row is flat, and the new item is
    // placed right behind it.
    InsertTBItem(TB_ItemElem(node), parent);
    return true;
}

// Emits the path text again and repaints the button; the order of the row stays as it is.
bool TB_CategoriesSelector::SetParentNameAndSort(TB_Node*, const UT_Id& id)
{
    TB_CategoriesSelectorItem* item = GetItemFromGuid(id);
    if (!item)
        return false;
    SetParentName(item->GetItemId());
    item->update();
    return true;
}

TB_ItemId TB_CategoriesSelector::GetSelectedItemId() const
{
    return GetItemId(m_selected);
}

void TB_CategoriesSelector::RefreshForRemove(const UT_Id& catalogueId, const UT_Id&)
{
    // The cover may show the catalogue's first template, so a removal can change it just as an
    // addition can, and both rebuild it.
    RefreshForAdd(catalogueId, nullptr);
}

void TB_CategoriesSelector::RefreshForAdd(const UT_Id& catalogueId, TB_Node*)
{
    for (TB_CategoriesSelectorItem* item : m_items) {
        if (m_collection.At(item->GetItemId()).GetGuid() == catalogueId) {
            // Without the reset UpdateThumbnailof would skip the item, since a cover built earlier
            // already counts as custom.
            item->ResetThumbnail();
            UpdateThumbnailof(item);
        }
    }
}

TB_CategoriesSelectorItem* TB_CategoriesSelector::GetItemFromGuid(const UT_Id& id) const
{
    const auto found = std::find_if(m_collection.Begin(), m_collection.End(), TB_EqualGUID {id});
    if (found == m_collection.End())
        return nullptr;
    auto* item = dynamic_cast<TB_CategoriesSelectorItem*>(found->second.GetTreeItem());
    // The collection also serves the item list, so the element found may have no button in this
    // row. The cast and the search in m_items turn such a hit into null.
    return std::find(m_items.begin(), m_items.end(), item) != m_items.end() ? item : nullptr;
}

int TB_CategoriesSelector::selectedItemNdx() const
{
    const auto at = std::find(m_items.begin(), m_items.end(), m_selected);
    // Returns -1 for no selection, which the label, the scrolling and the next and previous
    // commands rely on.
    return m_selected && at != m_items.end() ? int(at - m_items.begin()) : -1;
}

const TB_ItemElem& TB_CategoriesSelector::GetSelectedItemElem() const
{
    return m_selected ? m_collection.At(m_selected->GetItemId()) : TB_ItemCol::sg_emptyElem;
}

void TB_CategoriesSelector::SelectNode(TB_Node* node)
{
    if (!node)
        return;
    // Goes up to the outermost parent first and selects on the way back, so the innermost node
    // that has a button wins. For a template without a button of its own, that is the nearest
    // catalogue above it that has one.
    if (TB_CatalogNode* parent = node->GetParentNode())
        SelectNode(parent);
    if (TB_CategoriesSelectorItem* item = GetItemFromGuid(node->GetGuid()))
        setSelected(item);
}

void TB_CategoriesSelector::setSelectedItemNdx(int index)
{
    if (m_items.empty())
        return;
    // Brings any index into range: -1 becomes 0, and 5 with five items becomes 4.
    index = std::clamp(index, 0, int(m_items.size()) - 1);
    setSelected(m_items[std::size_t(index)]);
}

void TB_CategoriesSelector::setSelected(TB_CategoriesSelectorItem* item)
{
    // Reselecting the current item does nothing and does not notify the right pane; UpdateRight is
    // there to force that. The search also rejects a pointer that is not in the row.
    if (!item || item == m_selected || std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        return;
    // Set before the calls below, which all read the selection back from m_selected.
    m_selected = item;
    ScrollTo(selectedItemNdx());
    UpdateSelectionLabel();
    NotifyRight();
}

void TB_CategoriesSelector::OnCatalogClicked(bool)
{
    // sender() is the clicked button. Outside a signal it is null, which setSelected ignores.
    setSelected(qobject_cast<TB_CategoriesSelectorItem*>(sender()));
}

void TB_CategoriesSelector::OnSelectNext()
{
    if (m_items.empty())
        return;
    const int selected = selectedItemNdx();
    // Wraps around: with five items index 4 leads to 0, and so does no selection.
    setSelectedItemNdx(selected < 0 || selected + 1 >= int(m_items.size()) ? 0 : selected + 1);
}

void TB_CategoriesSelector::OnUpdateSelectNext(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(m_items.size() > 1);
}

void TB_CategoriesSelector::OnSelectPrev()
{
    if (m_items.empty())
        return;
    // With nothing selected the last one is the one before the first.
    const int selected = selectedItemNdx();
    setSelectedItemNdx(selected <= 0 ? int(m_items.size()) - 1 : selected - 1);
}

void TB_CategoriesSelector::OnUpdateSelectPrev(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(m_items.size() > 1);
}

void TB_CategoriesSelector::UpdateSelectionLabel()
{
    // Adding one makes the index count from 1 and turns "none selected" into 0: "3 / 5" for index
    // 2, "0 / 5" for none.
    if (m_label)
        m_label->setText(UT_FormatMessage("%i / %i", selectedItemNdx() + 1, int(m_items.size())).ToQString());
}

void TB_CategoriesSelector::UpdateRight()
{
    NotifyRight();
}

void TB_CategoriesSelector::NotifyRight()
{
    if (m_rightPane)
        m_rightPane->Update(GetSelectedItemId());
}

void TB_CategoriesSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScrollTo(selectedItemNdx());
}

// Places the selected item in the middle and the others to both sides, each step away smaller and
// fainter: scale 1, 0.85, 0.7225 and opacity 1, 0.55, 0.3025. The first loop handles n - start
// items and the second start items, so each item is placed exactly once.
void TB_CategoriesSelector::ScrollTo(int selected)
{
    const int n = int(m_items.size());
    if (n == 0 || selected < 0)
        return;
    // start is the number of items on the left. A long row is treated as a ring and split in half:
    // seven items with index 1 selected show 5, 6, 0 on the left and 2, 3, 4 on the right. A short
    // row does not wrap, since exactly the items before the selected one go left.
    const int start = n > tbSelectorInt(UT_ConfigKey::kCategoryScrollCentring, 3) ? n / 2 : selected;
    const int half = tbSelectorBookCovers() && !m_defaultPixmap.isNull() ? m_defaultPixmap.width() / 2 : 25;
    const int centre = width() / 2 - half;
    int x = centre;
    for (int d = 0; d < n - start; ++d) {
        TB_CategoriesSelectorItem* item = m_items[std::size_t((selected + d) % n)];
        item->SetOpacity(std::min(1.0, std::pow(0.55, d)));
        item->SetScale(std::min(1.0, std::pow(0.85, d)));
        item->move(x, 5);
        item->update();
        // Advances by the drawn width, not the full one: items 100 wide start at 0, 100 and 185
        // from the first.
        x += int(item->width() * item->GetScale());
    }
    x = centre;
    for (int d = 1; d <= start; ++d) {
        // A remainder can be negative in C++, so n is added before the second one: (1 - 3) % 7 is
        // -2, which becomes index 5.
        TB_CategoriesSelectorItem* item = m_items[std::size_t(((selected - d) % n + n) % n)];
        item->SetOpacity(std::min(1.0, std::pow(0.55, d)));
        item->SetScale(std::min(1.0, std::pow(0.85, d)));
        // On this side x is the item's own left edge, so its scaled width and a gap of 5 come off
        // before the move: 100 wide at 0.85 moves 90 to the left.
        x -= int(item->width() * item->GetScale() + 5);
        item->move(x, 5);
        item->update();
    }
}

void TB_CategoriesSelector::SetParentName(TB_ItemId id)
{
    const TB_ItemElem& element = m_collection.At(id);
    UT_String text = UT_LoadString(UT_String(u"IDS_TB_LIBRARY_LABEL"), "TB_Strings");
    if (const TB_Node* node = element.GetNode()) {
        UT_String path = node->GetName();
        // Puts each parent's name in front, from the nearest to the outermost, so "Trees" inside
        // "Nature" becomes "Nature\Trees".
        for (const TB_Node* up = node->GetParentNode(); up; up = up->GetParentNode())
            path = up->GetName() + UT_String(u"\\") + path;
        text += path;
    } else {
        text += UT_LoadString(UT_String(u"IDS_TB_ANIMATION_LABEL"), "TB_Strings");
        const CDopeSheetObj* scene = element.GetDopeSheet();
        if (scene && (element.IsLevel() || element.IsDopeSheet() || element.IsMedia()))
            text += UT_String(u" : ") + scene->GetName();
        if (const AS_DopeSheetLevelObj* level = element.IsLevel() ? element.GetLevel() : nullptr)
            text += UT_String(u" : ") + level->GetLevelName();
    }
    Q_EMIT ChangeParentName(text.ToQString());
}

QPixmap TB_CategoriesSelector::CatalogueBase(const TB_CatalogRootNode& root) const
{
    // A catalogue can bring its own cover as book.png in its folder; otherwise the shared default
    // is used, which is null when book covers are off.
    const QPixmap book = tbSelectorFolderPicture(root, u"book.png");
    return book.isNull() ? m_defaultPixmap : book;
}

QPixmap TB_CategoriesSelector::SearchForCatalogThumb(const TB_CatalogRootNode& root) const
{
    // A template chosen as thumbnail source goes before thumbnail.png. It needs the right pane to
    // draw it, so without that pane the file is used.
    if (const auto* source = dynamic_cast<const TB_TemplateNode*>(root.GetThumbnailSource());
        source && source->GetFileType() == TB_Node::kTemplate && m_rightPane)
        return m_rightPane->GetItemPixmaps(*source);
    return tbSelectorFolderPicture(root, u"thumbnail.png");
}

QPixmap TB_CategoriesSelector::BuildCatalogPixamp(const TB_ItemElem& element) const
{
    const auto* root = dynamic_cast<const TB_CatalogRootNode*>(element.GetNode());
    if (!root)
        return {};
    const QPixmap base = CatalogueBase(*root);
    QPixmap inset = SearchForCatalogThumb(*root);
    // The last resort is the catalogue's first child, if it is a template. The count test keeps
    // Begin() from being dereferenced on an empty catalogue.
    if (inset.isNull() && root->GetChildCount() > 0 && m_rightPane) {
        const TB_Node* first = *root->Begin();
        if (first && first->GetFileType() == TB_Node::kTemplate)
            inset = m_rightPane->GetItemPixmaps(*first);
    }
    // Null tells UpdateThumbnailof to leave the button as it is, usually with the empty cover.
    if (inset.isNull())
        return {};
    return tbSelectorBookCovers() ? MergeThumbnail(base, inset) : ScaleThumbnail(inset);
}

QPixmap TB_CategoriesSelector::ScaleThumbnail(const QPixmap& picture)
{
    // Only the height is fixed and the proportions are kept: 200 by 100 becomes 100 by 50.
    return picture.scaledToHeight(50, Qt::FastTransformation);
}

QPixmap TB_CategoriesSelector::MergeThumbnail(const QPixmap& base, const QPixmap& inset) const
{
    // Painting goes to a copy, since base may be the default cover that other catalogues share.
    // Without an inset the plain cover is returned.
    QPixmap result = base.copy();
    if (result.isNull() || inset.isNull())
        return result;
    // Keys 24 to 27: the inset's left, top, width and height on the cover.
    const QRect target(tbSelectorInt(UT_ConfigKey::kCataloguePreviewTop, 2),
        tbSelectorInt(UT_ConfigKey::kCataloguePreviewLeft, 2), tbSelectorInt(UT_ConfigKey::kCataloguePreviewHeight, 36),
        tbSelectorInt(UT_ConfigKey::kCataloguePreviewWidth, 36));
    const int w = inset.width();
    const int h = inset.height();
    // Keeps the divisions below from dividing by zero, as the configured sizes may be 0 or less.
    if (target.width() <= 0 || target.height() <= 0 || w <= 0 || h <= 0)
        return result;
    QRect source(0, 0, w, h);
    // Fills the target by cropping the inset around its middle instead of distorting it. With a
    // target of 36 by 36, an inset of 100 by 200 gives a band of 100 and the source (0, 50, 100,
    // 100), while one of 200 by 100 gives (50, 0, 100, 100).
    if (target.width() / target.height() > w / h) {
        const int band = target.height() * w / target.width();
        source = QRect(0, (h - band) / 2, w, band);
    } else {
        const int band = target.width() * h / target.height();
        source = QRect((w - band) / 2, 0, band, h);
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, inset, source);
    // Drawn last so that the frame lies on top of the picture's edge.
    painter.drawRect(target);
    return result;
}

void TB_CategoriesSelector::UpdateThumbnailof(TB_CategoriesSelectorItem* item)
{
    if (!item || item->HasCustomPixmap())
        return;
    const QPixmap cover = BuildCatalogPixamp(m_collection.At(item->GetItemId()));
    if (!cover.isNull())
        item->setPixmap(cover);
}

// Puts a child template's picture on the button without storing the choice in the catalogue, so
// the next ResetThumbnail and UpdateThumbnailof replace it. ResetThumbnailWith is the one that
// stores it.
bool TB_CategoriesSelector::UpdateThumbnailWith(TB_CategoriesSelectorItem* item, const UT_Id& id)
{
    const auto* root
        = item ? dynamic_cast<const TB_CatalogRootNode*>(m_collection.At(item->GetItemId()).GetNode()) : nullptr;
    if (!root || root->IsLocked() || !m_rightPane)
        return false;
    const auto child
        = std::find_if(root->Begin(), root->End(), [&id](const TB_Node* node) { return node->GetGuid() == id; });
    if (child == root->End() || (*child)->GetFileType() != TB_Node::kTemplate)
        return false;
    const QPixmap inset = m_rightPane->GetItemPixmaps(**child);
    const QPixmap cover = tbSelectorBookCovers() ? MergeThumbnail(CatalogueBase(*root), inset) : ScaleThumbnail(inset);
    // The inset is tested as well because MergeThumbnail returns the bare cover for a null inset,
    // and the cover alone would not show the failure.
    if (inset.isNull() || cover.isNull())
        return false;
    item->setPixmap(cover);
    return true;
}

bool TB_CategoriesSelector::ResetThumbnailWith(TB_CategoriesSelectorItem* item, const UT_Id& id)
{
    auto* root = item ? dynamic_cast<TB_CatalogRootNode*>(m_collection.At(item->GetItemId()).GetNode()) : nullptr;
    if (!root || root->IsLocked())
        return false;
    const auto child
        = std::find_if(root->Begin(), root->End(), [&id](const TB_Node* node) { return node->GetGuid() == id; });
    if (child == root->End())
        return false;
    // Stored before the rebuild, because SearchForCatalogThumb reads the source from the
    // catalogue. A child that is not a template is stored too, but the cover then comes from
    // thumbnail.png or the first template child.
    root->SetThumbnailSource(*child);
    item->ResetThumbnail();
    UpdateThumbnailof(item);
    return true;
}
