#pragma once

#include "TB_LeftTreeCtrlIntr.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class GUT_CmdUI;
class TB_ItemCol;
class TB_ItemElem;
class TB_CategoriesSelector;
class TB_CatalogRootNode;
class TB_CategoriesSelectorDrop;

// One catalogue of the carousel: a button that paints only its picture,
// scaled and faded by its distance from the selected one.
class TB_CategoriesSelectorItem : public QAbstractButton, public TB_LeftTreeCtrlItemIntr
{
    Q_OBJECT

public:
    TB_CategoriesSelectorItem(TB_ItemId id, TB_CategoriesSelector* selector);
    ~TB_CategoriesSelectorItem() override;

    TB_ItemId GetItemId() const { return m_id; }
    // A null picture changes nothing; another becomes the button's cover.
    void setPixmap(const QPixmap& picture);
    const QPixmap& GetPixmap() const { return m_pixmap; }
    bool HasCustomPixmap() const { return m_custom; }
    // Back to the skin's empty cover.
    void ResetThumbnail();
    void SetScale(double scale) { m_scale = scale; }
    double GetScale() const { return m_scale; }
    void SetOpacity(double opacity) { m_opacity = opacity; }
    double GetOpacity() const { return m_opacity; }
    // Takes dragged templates of the catalogue as its cover.
    TB_CategoriesSelectorDrop& GetDropReceiver() const { return *m_drop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TB_ItemId m_id;
    QPixmap m_pixmap;
    bool m_custom = false;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    bool m_pressed = false;
    bool m_hovered = false;
    std::unique_ptr<TB_CategoriesSelectorDrop> m_drop;
};

// The open catalogues as a carousel of book covers: the selected one in the
// middle at full size, the others smaller and fainter the further they are,
// wrapping around when there are more than a few. It is the art-library
// panel's left pane; the item list shows the selected catalogue.
class TB_CategoriesSelector : public QWidget, public TB_LeftTreeCtrlIntr
{
    Q_OBJECT

public:
    TB_CategoriesSelector(TB_ItemCol& collection, QWidget* parent);
    ~TB_CategoriesSelector() override;

    void SetRightPane(TB_RightListCtrl* list) override { m_rightPane = list; }
    void ConnectToAnimationSet(CAnimationSetObj* set) override { m_set = set; }
    // One button per catalogue the template manager holds, the first
    // selected.
    void CrtlSyncToRootNodes() override;
    bool RemoveTBItem(TB_Node* node, const UT_Id& id) override;
    bool InsertTBItem(TB_Node* node, const UT_Id& parentId) override;
    bool SetParentNameAndSort(TB_Node* node, const UT_Id& id) override;
    TB_ItemId GetSelectedItemId() const override;
    // TODO(TemplateBrowserLib): the catalogue commands (new, open, close,
    // delete, lock, reload) are not built: nothing is reloaded.
    TB_CatalogRootNode* ReloadRoot() override { return nullptr; }
    void RefreshForRemove(const UT_Id& catalogueId, const UT_Id& nodeId) override;
    void RefreshForAdd(const UT_Id& catalogueId, TB_Node* node) override;

    // A button for the catalogue after `after` (at the end when null or not
    // found).
    TB_CategoriesSelectorItem* AddRootCatalog(TB_CatalogRootNode* root, TB_CategoriesSelectorItem* after);
    TB_CategoriesSelectorItem* InsertTBItem(const TB_ItemElem& element, TB_CategoriesSelectorItem* after);
    void RemoveTBItem(const TB_ItemElem& element, const TB_ItemId& id);
    TB_CategoriesSelectorItem* GetItemFromGuid(const UT_Id& id) const;
    TB_ItemId GetItemId(const TB_CategoriesSelectorItem* item) const { return item ? item->GetItemId() : 0; }
    TB_CategoriesSelectorItem* First() const { return m_items.empty() ? nullptr : m_items.front(); }
    int selectedItemNdx() const;
    const TB_ItemElem& GetSelectedItemElem() const;
    // Selects the nearest shown catalogue of the node.
    void SelectNode(TB_Node* node);
    QLabel* GetSelectionLabel() const { return m_label; }
    const std::vector<TB_CategoriesSelectorItem*>& GetItems() const { return m_items; }
    TB_ItemCol& GetCollection() const { return m_collection; }
    const QPixmap& GetDefaultPixmap() const { return m_defaultPixmap; }
    // Tells the item list to show the selected catalogue.
    void NotifyRight();
    // The cover of the element's catalogue: its "book.png" (or the empty
    // cover) with a picture of one of its templates inset; null when there
    // is no picture to inset.
    QPixmap BuildCatalogPixamp(const TB_ItemElem& element) const;
    QPixmap SearchForCatalogThumb(const TB_CatalogRootNode& root) const;
    QPixmap MergeThumbnail(const QPixmap& base, const QPixmap& inset) const;
    static QPixmap ScaleThumbnail(const QPixmap& picture);
    void UpdateThumbnailof(TB_CategoriesSelectorItem* item);
    // The cover with the picture of the catalogue's template `id` inset,
    // shown on the button; false (nothing shown) unless the button's
    // catalogue is editable and holds that template.
    bool UpdateThumbnailWith(TB_CategoriesSelectorItem* item, const UT_Id& id);
    // The catalogue's template `id` becomes its cover for good; false
    // unless the catalogue is editable and holds it.
    bool ResetThumbnailWith(TB_CategoriesSelectorItem* item, const UT_Id& id);

Q_SIGNALS:
    void ChangeParentName(const QString& path);

public Q_SLOTS:
    void setSelectedItemNdx(int index);
    void setSelected(TB_CategoriesSelectorItem* item);
    void OnCatalogClicked(bool checked);
    void OnSelectNext();
    void OnUpdateSelectNext(GUT_CmdUI* cmdUI);
    void OnSelectPrev();
    void OnUpdateSelectPrev(GUT_CmdUI* cmdUI);
    void UpdateSelectionLabel();
    void UpdateRight();
    void OnShowTemplatesFirstPanel() { setSelectedItemNdx(0); }
    void OnShowTemplatesSecondPanel() { setSelectedItemNdx(1); }
    void OnShowTemplatesThirdPanel() { setSelectedItemNdx(2); }
    void OnShowTemplatesFourthPanel() { setSelectedItemNdx(3); }
    void OnShowTemplatesFifthPanel() { setSelectedItemNdx(4); }
    void OnShowTemplatesSixthPanel() { setSelectedItemNdx(5); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScrollTo(int selected);
    void SetParentName(TB_ItemId id);
    QPixmap CatalogueBase(const TB_CatalogRootNode& root) const;

    CAnimationSetObj* m_set = nullptr;
    TB_RightListCtrl* m_rightPane = nullptr;
    TB_ItemCol& m_collection;
    QPixmap m_defaultPixmap;
    TB_CategoriesSelectorItem* m_selected = nullptr;
    std::vector<TB_CategoriesSelectorItem*> m_items;
    QPointer<QLabel> m_label;
};
