/*
 * Shows the open catalogues and the current animation as one tree. InsertTBItem is the path into
 * it: it registers an element in the collection, creates the item that carries the returned id,
 * then has PopulateItem add the children, which come back through InsertTBItem until the branch is
 * complete. Text, icon and commands are worked out from the element behind the id, not from the
 * item. Removal runs the other way: Forget must clear a branch from the collection before its
 * items are deleted.
 */
#include "TB_LeftTreeCtrl.h"

#include "AS_DrawingLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_ClipBoardInfo.h"
#include "GUT_CmdUI.h"
#include "RM_CoreResource.h"
#include "TB_CatalogRootNode.h"
#include "TB_ItemCol.h"
#include "TB_TemplateMgr.h"
#include "TB_TemplateNode.h"
#include "UT_LoadString.h"

#include <QStyle>

#include <algorithm>

TB_LeftTreeCtrlItem::TB_LeftTreeCtrlItem(TB_ItemId id, QTreeWidget* tree, QTreeWidgetItem* after)
    : QTreeWidgetItem(tree, after)
    , m_id(id)
{
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

TB_LeftTreeCtrlItem::TB_LeftTreeCtrlItem(TB_ItemId id, QTreeWidgetItem* parent, QTreeWidgetItem* after)
    : QTreeWidgetItem(parent, after)
    , m_id(id)
{
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

// Null for a first item and for one outside any tree, where the index is 0 or -1. Top-level items
// have no parent item, so their position has to come from the tree itself.
QTreeWidgetItem* TB_LeftTreeCtrlItem::PreviousSibling() const
{
    if (QTreeWidgetItem* up = parent()) {
        const int at = up->indexOfChild(const_cast<TB_LeftTreeCtrlItem*>(this));
        return at > 0 ? up->child(at - 1) : nullptr;
    }
    const QTreeWidget* tree = treeWidget();
    const int at = tree ? tree->indexOfTopLevelItem(const_cast<TB_LeftTreeCtrlItem*>(this)) : -1;
    return at > 0 ? tree->topLevelItem(at - 1) : nullptr;
}

TB_LeftTreeCtrl::TB_LeftTreeCtrl(TB_ItemCol& collection, QWidget* parent)
    : QTreeWidget(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("TB_LeftTreeCtrl"));
    setColumnCount(1);
    setHeaderHidden(true);
}

void TB_LeftTreeCtrl::CrtlSyncToRootNodes()
{
    // Deleting a tree item also takes it out of the tree, so index 0 is a new item on each pass
    // and the loop ends. The catalogues then go in by the manager's order, with the animation
    // last.
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = topLevelItem(0);
        Forget(item);
        delete item;
    }
    for (const auto& root : TB_TemplateMgr::GetInstance()->GetRootNodes())
        AddRootCatalog(root.get(), LastChild());
    if (m_set)
        InsertTBItem(TB_ItemElem(m_set, AS_DopeSheetId(-1), AS_CommonLevelId(-1)), nullptr, LastChild(), false);
}

void TB_LeftTreeCtrl::OpenTemplateLibrary()
{
    const UT_String path
        = RM_CoreResource::RM_GetResourcePath(UT_String(u"Templates/Zarvex Templates/Zarvex Templates.kvc"));
    TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    if (path.empty() || manager->IsRootNodeLoaded(path))
        return;
    if (TB_CatalogRootNode* root = manager->OpenGlobalRootNode(PL_FileSpec(path), true)) {
        // Locked before it is added, because InsertTBItem reads the lock state when it picks the
        // icon and decides whether the name can be edited.
        root->Lock(true);
        AddRootCatalog(root, LastChild());
    }
    // Reached even when the catalogue could not be opened; only an unresolved path or an already
    // loaded catalogue returns earlier.
    TB_TemplateMgr::SaveTemplates(true, true);
}

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::AddRootCatalog(TB_CatalogRootNode* root, TB_LeftTreeCtrlItem* after)
{
    return InsertTBItem(TB_ItemElem(root), nullptr, after ? after : LastChild(), false);
}

// A null `parent` makes a top-level item, and a null `after` means the end of the list, not its
// start. `remember` keeps the item in m_remembered until Forget drops it.
TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::InsertTBItem(
    const TB_ItemElem& element, TB_LeftTreeCtrlItem* parent, TB_LeftTreeCtrlItem* after, bool remember)
{
    const TB_ItemId id = m_collection.Add(element);
    TB_LeftTreeCtrlItem* item = nullptr;
    if (parent)
        item = new TB_LeftTreeCtrlItem(id, parent, after ? after : parent->LastChild());
    else
        item = new TB_LeftTreeCtrlItem(id, this, after ? after : LastChild());
    if (remember)
        m_remembered = item;
    // The link back from the element is what lets GetItemFromGuid find the item, so it is set
    // before any children are added.
    m_collection.At(id).SetTreeItem(item);
    item->setText(0, GetItemText(item));
    item->setIcon(0, GetItemPixmap(item));
    if (IsItemRenameEnabled(item))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Children come before the indicator, since a catalogue counts as expandable only once it has
    // child items.
    PopulateItem(item);
    item->setChildIndicatorPolicy(
        IsItemExpandable(item) ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
    return item;
}

// Only subcatalogues become items; other nodes are passed over. The result counts direct children,
// so a catalogue with two subcatalogues and five templates gives 2, whatever the two contain.
int TB_LeftTreeCtrl::AddCatalog(TB_LeftTreeCtrlItem* item, const TB_CatalogNode* catalogue)
{
    if (!catalogue)
        return 0;
    // A counter and not a flag because filling nests: each inserted subcatalogue runs this method
    // again, and the value is back where it started only when the outermost call ends.
    ++m_filling;
    int added = 0;
    for (auto it = catalogue->Begin(); it != catalogue->End(); ++it) {
        if (dynamic_cast<TB_CatalogNode*>(*it)) {
            InsertTBItem(TB_ItemElem(*it), item, nullptr, false);
            ++added;
        }
    }
    --m_filling;
    return added;
}

void TB_LeftTreeCtrl::InsertAnimItem(TB_LeftTreeCtrlItem* parent, AS_DopeSheetId scene, AS_CommonLevelId level)
{
    InsertTBItem(TB_ItemElem(m_set, scene, level), parent, nullptr, false);
}

// Adds the levels that the parent's scene holds as drawing levels and skips the rest. The result
// is true when at least one was added; a parent without a scene gives false.
bool TB_LeftTreeCtrl::InsertIfValid(
    TB_LeftTreeCtrlItem* parent, AS_DopeSheetId scene, const std::vector<AS_CommonLevelId>& levels)
{
    const TB_ItemElem& owner = m_collection.At(parent ? parent->GetItemId() : 0);
    const CDopeSheetObj* sheet = owner.GetDopeSheet();
    bool added = false;
    for (const AS_CommonLevelId level : levels) {
        if (sheet && dynamic_cast<AS_DrawingLevelObj*>(sheet->GetLevelPtrForCommonId(level))) {
            InsertAnimItem(parent, scene, level);
            added = true;
        }
    }
    return added;
}

void TB_LeftTreeCtrl::AddSceneLevels(TB_LeftTreeCtrlItem* parent, const TB_ItemElem& scene)
{
    CDopeSheetObj* sheet = scene.GetDopeSheet();
    const AS_SPCompositionOrder* order = sheet ? sheet->GetSPCompositionOrder() : nullptr;
    if (!order)
        return;
    std::vector<AS_CommonLevelId> levels;
    for (int i = 0; i < order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
        if (!level)
            continue;
        const AS_CommonLevelId common = level->GetCommonLevelId();
        // Several entries of the composition order can share a common level id, and each id gets
        // one item at its first place: 4, 7, 4 becomes 4, 7.
        if (std::find(levels.begin(), levels.end(), common) == levels.end())
            levels.push_back(common);
    }
    InsertIfValid(parent, sheet->GetId(), levels);
}

// Scenes come first, in the set's own order, followed by the linked media. Each inserted item
// fills its own levels through PopulateItem.
void TB_LeftTreeCtrl::AddAnimationScenes(TB_LeftTreeCtrlItem* parent)
{
    if (!m_set)
        return;
    ++m_filling;
    for (const CDopeSheetObj* scene : m_set->GetDopeSheetOrder())
        InsertTBItem(TB_ItemElem(m_set, scene->GetId(), AS_CommonLevelId(-1)), parent, nullptr, false);
    if (const AS_MediaManager* media = m_set->GetMediaManager()) {
        for (auto it = media->Begin(); it != media->End(); ++it)
            InsertTBItem(TB_ItemElem(m_set, (*it)->GetDopeSheetId(), (*it)->GetGuid()), parent, nullptr, false);
    }
    --m_filling;
}

void TB_LeftTreeCtrl::PopulateItem(TB_LeftTreeCtrlItem* item)
{
    // Taken as a copy, since the calls below add entries to the collection it comes from.
    const TB_ItemElem element = m_collection.At(item ? item->GetItemId() : 0);
    if (element.GetNode()) {
        AddCatalog(item, element.GetCatalogNode());
    } else if (!element.GetAnimationSet()) {
        return;
    } else if (element.IsMedia()) {
        AS_MediaObj* media = element.GetMediaObj();
        // Media that does not load keeps its item but gets no children; the same goes for media
        // without a template node further down.
        if (!media || !media->Load())
            return;
        // Opening linked media here makes it editable: its template will
        // be saved with the changes and drawings made from it see a new
        // version.
        media->Edit();
        const AS_MediaManager* manager = m_set ? m_set->GetMediaManager() : nullptr;
        TB_TemplateNode* node = manager ? manager->FindTemplateNode(media->GetGuid()) : nullptr;
        if (!node)
            return;
        node->SetModif(true);
        node->SetVersionId(UT_Id());
        AddSceneLevels(item, element);
    } else if (element.IsDopeSheet()) {
        // Scenes list their levels, levels and drawings end the branch, and what remains is the
        // animation itself, which lists its scenes and media.
        AddSceneLevels(item, element);
    } else if (!element.IsLevel() && !element.IsDrawing()) {
        AddAnimationScenes(item);
    }
}

// Level and media elements are built with a scene id too, so they are tested before the scene. An
// element that matches nothing gets the animation's label.
QString TB_LeftTreeCtrl::GetItemText(const TB_LeftTreeCtrlItem* item) const
{
    const TB_ItemElem& element = m_collection.At(GetItemId(item));
    if (const TB_Node* node = element.GetNode())
        return node->GetName().ToQString();
    if (element.IsLevel()) {
        const AS_DopeSheetLevelObj* level = element.GetLevel();
        return level ? level->GetLevelName().ToQString() : QString();
    }
    if (element.IsMedia()) {
        const AS_MediaObj* media = element.GetMediaObj();
        return media ? media->GetName().ToQString() : QString();
    }
    if (element.IsDopeSheet()) {
        const CDopeSheetObj* scene = element.GetDopeSheet();
        return scene ? scene->GetName().ToQString() : QString();
    }
    return UT_LoadString(UT_String(u"IDS_TB_ANIMATION_LABEL"), "TB_Strings").ToQString();
}

QIcon TB_LeftTreeCtrl::GetItemPixmap(const TB_LeftTreeCtrlItem* item) const
{
    const TB_ItemElem& element = m_collection.At(GetItemId(item));
    QStyle::StandardPixmap kind = QStyle::SP_DirIcon;
    // Roots are tested ahead of other nodes because they are nodes as well. The lock matters only
    // for a global root: locked shows a CD, unlocked a hard disk, while a root that is not global
    // shows a network drive either way.
    if (const auto* root = dynamic_cast<const TB_CatalogRootNode*>(element.GetNode()))
        kind = !root->IsGlobal() ? QStyle::SP_DriveNetIcon
            : root->IsLocked()   ? QStyle::SP_DriveCDIcon
                                 : QStyle::SP_DriveHDIcon;
    else if (element.GetNode())
        kind = QStyle::SP_DirIcon;
    else if (element.IsLevel())
        kind = QStyle::SP_FileIcon;
    else if (element.IsDopeSheet() || element.IsMedia())
        kind = QStyle::SP_FileDialogDetailedView;
    else
        kind = QStyle::SP_MediaPlay;
    return style()->standardIcon(kind);
}

bool TB_LeftTreeCtrl::IsItemExpandable(const TB_LeftTreeCtrlItem* item) const
{
    const TB_ItemElem& element = m_collection.At(GetItemId(item));
    if (element.GetNode())
        return item && item->childCount() > 0;
    // Animation elements go by kind and not by child count, so a scene without drawing levels
    // still shows the indicator.
    return element.GetAnimationSet() && !element.IsLevel() && !element.IsDrawing();
}

bool TB_LeftTreeCtrl::IsItemRenameEnabled(const TB_LeftTreeCtrlItem* item) const
{
    const TB_ItemElem& element = m_collection.At(GetItemId(item));
    return element.GetNode() && !element.IsLocked();
}

TB_ItemId TB_LeftTreeCtrl::GetItemId(const QTreeWidgetItem* item) const
{
    const auto* own = dynamic_cast<const TB_LeftTreeCtrlItem*>(item);
    // 0 stands for no item or one of another class; callers hand it to the collection's At like
    // any other id.
    return own ? own->GetItemId() : 0;
}

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::LastChild() const
{
    return topLevelItemCount() ? dynamic_cast<TB_LeftTreeCtrlItem*>(topLevelItem(topLevelItemCount() - 1)) : nullptr;
}

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::GetItemFromGuid(const UT_Id& id) const
{
    const auto found = std::find_if(m_collection.Begin(), m_collection.End(), TB_EqualGUID {id});
    return found == m_collection.End() ? nullptr : dynamic_cast<TB_LeftTreeCtrlItem*>(found->second.GetTreeItem());
}

TB_ItemId TB_LeftTreeCtrl::GetSelectedItemId() const
{
    return GetItemId(currentItem());
}

void TB_LeftTreeCtrl::Forget(QTreeWidgetItem* item)
{
    // Children go first, while the item still leads to them. Clearing m_remembered keeps it from
    // pointing at an item the caller is about to delete.
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    if (item == m_remembered)
        m_remembered = nullptr;
    m_collection.RemoveItem(GetItemId(item));
}

bool TB_LeftTreeCtrl::RemoveTBItem(TB_Node*, const UT_Id& id)
{
    TB_LeftTreeCtrlItem* item = GetItemFromGuid(id);
    if (!item)
        return false;
    Forget(item);
    delete item;
    return true;
}

bool TB_LeftTreeCtrl::InsertTBItem(TB_Node* node, const UT_Id& parentId)
{
    TB_LeftTreeCtrlItem* parent = GetItemFromGuid(parentId);
    if (!parent || !node)
        return false;
    InsertTBItem(TB_ItemElem(node), parent, nullptr, false);
    return true;
}

bool TB_LeftTreeCtrl::SetParentNameAndSort(TB_Node*, const UT_Id& id)
{
    TB_LeftTreeCtrlItem* item = GetItemFromGuid(id);
    if (!item)
        return false;
    item->setText(0, GetItemText(item));
    return true;
}

// Works from any selected node by climbing to its root; with the animation selected there is no
// node and nothing happens. If the manager returns no new root, the old one is shown again and the
// result is null.
TB_CatalogRootNode* TB_LeftTreeCtrl::ReloadRoot()
{
    TB_Node* node = m_collection.At(GetSelectedItemId()).GetNode();
    while (node && node->GetParentNode())
        node = node->GetParentNode();
    auto* root = dynamic_cast<TB_CatalogRootNode*>(node);
    TB_LeftTreeCtrlItem* item = root ? GetItemFromGuid(root->GetGuid()) : nullptr;
    if (!item)
        return nullptr;
    // Read before the deletion, as the item's place is lost with it.
    auto* before = dynamic_cast<TB_LeftTreeCtrlItem*>(item->PreviousSibling());
    // The old catalogue's items go before it does.
    Forget(item);
    delete item;
    TB_CatalogRootNode* fresh = TB_TemplateMgr::GetInstance()->ReloadRootNode(root);
    TB_CatalogRootNode* shown = fresh ? fresh : root;
    TB_LeftTreeCtrlItem* again = InsertTBItem(TB_ItemElem(shown), nullptr, before, false);
    // A null `before` made InsertTBItem append, so a reloaded first catalogue is moved back: A, B,
    // C becomes B, C, A and then A, B, C again.
    if (!before)
        insertTopLevelItem(0, takeTopLevelItem(indexOfTopLevelItem(again)));
    return fresh;
}

void TB_LeftTreeCtrl::updatePaste(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    if (!DC_ClipBoardInfo::IsClipboardDataAvailable()) {
        cmdUI->SetEnabled(false);
        return;
    }
    cmdUI->SetText(UT_LoadString(UT_String(u"IDS_TB_PASTE_TEMPLATE"), "TB_Strings"));
    const TB_ItemElem& element = m_collection.At(GetSelectedItemId());
    // Pasting needs an unlocked node, or a level or scene of the animation; the animation's own
    // top item does not qualify.
    cmdUI->SetEnabled((element.GetNode() && !element.IsLocked())
        || (element.GetAnimationSet() && (element.IsLevel() || element.IsDopeSheet())));
}
