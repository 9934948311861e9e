#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

class CAnimationSetObj;
class DT_DrawingToolManager;

// The art-library panel of the drawing tools: the library's items, its
// category tree and the label of the selected item. The tree and the label
// are separate widgets the layout places where it likes; the panel owns
// them.
// TODO(TemplateBrowserLib): the catalogues' items, their drag and drop and
// the category tree's content.
class TB_ArtLibrary : public QFrame
{
    Q_OBJECT

public:
    TB_ArtLibrary(DT_DrawingToolManager* tools, QWidget* parent);
    ~TB_ArtLibrary() override;

    // None disconnects.
    void ConnectToAnimationSet(CAnimationSetObj* set);
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    QTreeWidget* GetCategoryTree() const { return m_categoryTree; }
    QLabel* GetSelectionLabel() const { return m_selectionLabel; }

    // Refreshes every library panel.
    static void UpdateAll();
    // Stores the changed templates and catalogues; the project's undo
    // history then takes its present depth as their saved state.
    void SaveTemplates();
    // How many refreshes this panel has had.
    int GetUpdateCount() const { return m_updates; }

private:
    DT_DrawingToolManager* m_tools;
    CAnimationSetObj* m_set = nullptr;
    QPointer<QTreeWidget> m_categoryTree;
    QPointer<QLabel> m_selectionLabel;
    int m_updates = 0;
};
