#pragma once

#include "TB_ItemId.h"

#include <QListWidget>
#include <QPixmap>

class CAnimationSetObj;
class TB_ItemCol;
class TB_LeftTreeCtrlIntr;
class TB_Node;
class TB_PreviewCtrl;
class UT_String;

// The art library's item list: the content of the collection selected in
// the left pane.
// TODO(TemplateBrowserLib): a least list of the selected catalogue's items
// by name; its views, columns, rendered thumbnails, drag and drop and item
// commands are not built.
class TB_RightListCtrl : public QListWidget
{
    Q_OBJECT

public:
    TB_RightListCtrl(TB_ItemCol& collection, TB_PreviewCtrl* preview, QWidget* parent);
    ~TB_RightListCtrl() override;

    void SetLeftPane(TB_LeftTreeCtrlIntr* pane) { m_leftPane = pane; }
    void ConnectToAnimationSet(CAnimationSetObj* set) { m_set = set; }
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    TB_LeftTreeCtrlIntr* GetLeftPane() const { return m_leftPane; }
    TB_PreviewCtrl* GetPreview() const { return m_preview; }
    void setMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // The catalogue element shown, 0 when none.
    TB_ItemId GetShownId() const { return m_shown; }
    // Shows the items of the catalogue that the element `id` names; nothing
    // for another element.
    void Update(TB_ItemId id);
    // The element of the current item, 0 when none.
    TB_ItemId GetSelectedItemId() const;
    // Makes current and selects the first item whose name begins with
    // `name`, ignoring case; false when there is none.
    bool SelectItemNamed(const UT_String& name);
    // The picture of a template: the PNG file beside its file; null when
    // there is none.
    QPixmap GetItemPixmaps(const TB_Node& node) const;

private:
    void ClearItems();

    TB_ItemCol& m_collection;
    TB_PreviewCtrl* m_preview;
    TB_LeftTreeCtrlIntr* m_leftPane = nullptr;
    CAnimationSetObj* m_set = nullptr;
    TB_ItemId m_shown = 0;
    int m_mode = 0;
};
