#pragma once

#include "KUI_ProjectsListView.h"

// The user's favourite projects: takes project files dropped on it and
// forgets those dragged out of it onto nothing.
class KUI_MyFavouritesListView : public KUI_ProjectsListView
{
    Q_OBJECT
public:
    explicit KUI_MyFavouritesListView(QWidget* parent = nullptr, bool dragEnabled = false, const char* name = nullptr,
        Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The dropped URLs that make valid previews the patterns keep.
    std::vector<KUI_PreviewPrjFile> Acceptable(const QMimeData* data) const;
};
