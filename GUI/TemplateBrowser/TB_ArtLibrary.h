#pragma once

#include "TB_CategoriesSelector.h"
#include "TB_ItemId.h"
#include "TB_PreviewCtrl.h"
#include "TB_RightListCtrl.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CAnimationSetObj;
class TB_ItemCol;
class DT_DrawingToolManager;
class GUT_CmdUI;
class TB_LeftTreeCtrlIntr;

// The art-library panel of the main window: the catalogues as a carousel
// (the left pane, which the window layout places apart with its "%i / %i"
// label), the selected catalogue's items, and the two commands that bring a
// template into the current drawing and make a template of the drawing
// selection. The panel owns the item collection its views share.
class TB_ArtLibrary : public QWidget
{
    Q_OBJECT

public:
    // A catalogue takes at most this many items from the export command.
    static constexpr int kMaxArtPerCollection = 96;

    TB_ArtLibrary(DT_DrawingToolManager* tools, QWidget* parent);
    ~TB_ArtLibrary() override;

    // None unbinds; with a set the carousel shows the open catalogues.
    void ConnectToAnimationSet(CAnimationSetObj* set);
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    // Stores the changed templates and catalogues; the catalogues the save
    // committed count as saved.
    void SaveTemplates();
    // The carousel's "%i / %i" label; null without a carousel.
    QLabel* SelectionLabel() const;
    QWidget* GetLeftPaneWidget() const;
    TB_CategoriesSelector* GetCategoriesSelector() const { return m_selector; }
    TB_RightListCtrl* GetItemList() const { return m_list; }
    TB_PreviewCtrl* GetPreview() const { return m_preview; }
    TB_ItemCol& GetCollection() { return *m_items; }

public Q_SLOTS:
    // The views refresh themselves: nothing to do.
    void UpdateAll() { }
    void UpdateFavProjects() { }
    void ExportTemplate();
    void UpdateExportTemplate(GUT_CmdUI* cmdUI);
    void ImportTemplate();
    void UpdateImportTemplate(GUT_CmdUI* cmdUI);

private:
    CAnimationSetObj* m_set = nullptr;
    DT_DrawingToolManager* m_tools;
    std::unique_ptr<TB_ItemCol> m_items;
    QPointer<TB_PreviewCtrl> m_preview;
    QPointer<TB_RightListCtrl> m_list;
    // The carousel moves into a container of the window layout, which may
    // go first.
    QPointer<TB_CategoriesSelector> m_selector;
    TB_LeftTreeCtrlIntr* m_leftPane = nullptr;
};
