#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetLevelType.h"
#include "TB_LeftTreeCtrlIntr.h"

#include <QTreeWidget>

#include <vector>

class GUT_CmdUI;
class TB_CatalogNode;
class TB_ItemCol;

// An item of the catalogue tree; it keeps only its element's id.
class TB_LeftTreeCtrlItem : public QTreeWidgetItem, public TB_LeftTreeCtrlItemIntr
{
public:
    // At the top level after `after` (first when null).
    TB_LeftTreeCtrlItem(TB_ItemId id, QTreeWidget* tree, QTreeWidgetItem* after);
    // Under `parent` after `after` (first when null).
    TB_LeftTreeCtrlItem(TB_ItemId id, QTreeWidgetItem* parent, QTreeWidgetItem* after);

    TB_ItemId GetItemId() const { return m_id; }
    // The item before this one among its siblings; null for the first.
    QTreeWidgetItem* PreviousSibling() const;
    QTreeWidgetItem* LastChild() const { return childCount() ? child(childCount() - 1) : nullptr; }

private:
    TB_ItemId m_id;
};

// The open catalogues with their folders, and the open animation with its
// scenes, linked media and drawing levels, as a tree built on the panel's
// item collection. Every item is filled as it is inserted, so the tree
// mirrors what was there then. No window of the program shows one yet: it
// is the other left pane the panel's interface allows.
class TB_LeftTreeCtrl : public QTreeWidget, public TB_LeftTreeCtrlIntr
{
    Q_OBJECT

public:
    TB_LeftTreeCtrl(TB_ItemCol& collection, QWidget* parent);

    void SetRightPane(TB_RightListCtrl* list) override { m_rightPane = list; }
    void ConnectToAnimationSet(CAnimationSetObj* set) override { m_set = set; }
    // The open catalogues, then the animation when there is one.
    void CrtlSyncToRootNodes() override;
    bool RemoveTBItem(TB_Node* node, const UT_Id& id) override;
    bool InsertTBItem(TB_Node* node, const UT_Id& parentId) override;
    bool SetParentNameAndSort(TB_Node* node, const UT_Id& id) override;
    TB_ItemId GetSelectedItemId() const override;
    TB_CatalogRootNode* ReloadRoot() override;

    // Opens the built-in library, read-only, once.
    void OpenTemplateLibrary();
    TB_LeftTreeCtrlItem* AddRootCatalog(TB_CatalogRootNode* root, TB_LeftTreeCtrlItem* after);
    TB_LeftTreeCtrlItem* InsertTBItem(
        const TB_ItemElem& element, TB_LeftTreeCtrlItem* parent, TB_LeftTreeCtrlItem* after, bool remember);
    // The catalogue's folders under `item`; how many.
    int AddCatalog(TB_LeftTreeCtrlItem* item, const TB_CatalogNode* catalogue);
    void InsertAnimItem(TB_LeftTreeCtrlItem* parent, AS_DopeSheetId scene, AS_CommonLevelId level);
    // The drawing levels among `levels`; whether any was added.
    bool InsertIfValid(TB_LeftTreeCtrlItem* parent, AS_DopeSheetId scene, const std::vector<AS_CommonLevelId>& levels);
    void AddSceneLevels(TB_LeftTreeCtrlItem* parent, const TB_ItemElem& scene);
    void AddAnimationScenes(TB_LeftTreeCtrlItem* parent);
    void PopulateItem(TB_LeftTreeCtrlItem* item);

    QString GetItemText(const TB_LeftTreeCtrlItem* item) const;
    QIcon GetItemPixmap(const TB_LeftTreeCtrlItem* item) const;
    bool IsItemExpandable(const TB_LeftTreeCtrlItem* item) const;
    bool IsItemRenameEnabled(const TB_LeftTreeCtrlItem* item) const;
    TB_ItemId GetItemId(const QTreeWidgetItem* item) const;
    TB_LeftTreeCtrlItem* LastChild() const;
    TB_LeftTreeCtrlItem* GetItemFromGuid(const UT_Id& id) const;
    TB_LeftTreeCtrlItem* GetLastRemembered() const { return m_remembered; }
    TB_RightListCtrl* GetRightPane() const { return m_rightPane; }
    // While a catalogue's or the animation's children are being added.
    bool IsFilling() const { return m_filling > 0; }

public Q_SLOTS:
    // Pasting dope-sheet data: into an editable catalogue, a scene or a
    // level of the animation.
    void updatePaste(GUT_CmdUI* cmdUI);

private:
    void Forget(QTreeWidgetItem* item);

    TB_ItemCol& m_collection;
    CAnimationSetObj* m_set = nullptr;
    TB_RightListCtrl* m_rightPane = nullptr;
    TB_LeftTreeCtrlItem* m_remembered = nullptr;
    int m_filling = 0;
};
