/*
 * Acceptable is the shared filter of the three drop handlers, so entering, moving and dropping
 * judge the dragged URLs by the same test. Dragging out is handled in startDrag, which removes
 * entries once the drag has ended without a taker.
 */
#include "KUI_MyFavouritesListView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

KUI_MyFavouritesListView::KUI_MyFavouritesListView(
    QWidget* parent, bool dragEnabled, const char* name, Qt::WindowFlags flags)
    : KUI_ProjectsListView(parent, dragEnabled, name, flags)
{ }

std::vector<KUI_PreviewPrjFile> KUI_MyFavouritesListView::Acceptable(const QMimeData* data) const
{
    std::vector<KUI_PreviewPrjFile> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // Only files of this machine: a remote or other URL names no project.
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        KUI_PreviewPrjFile file = KUI_ProjectsListViewItem::ReadPreview(UT_String(url.toLocalFile()));
        if (file.IsValid() && !WillBeFiltred(file))
            files.push_back(std::move(file));
    }
    return files;
}

void KUI_MyFavouritesListView::startDrag(Qt::DropActions)
{
    std::vector<UT_String> dragged;
    // Dropped nowhere, or refused: the user took the projects out.
    if (DragSelection(dragged) != Qt::IgnoreAction)
        return;
    for (const UT_String& path : dragged) {
        // Fetched again for each path, since the removal below may change the list. A dragged path
        // that is not among these files is skipped.
        const auto& files = GetExplicitFiles();
        const auto found = std::find_if(
            files.begin(), files.end(), [&](const KUI_PreviewPrjFile& file) { return file.filePath() == path; });
        // Passes a copy, because `found` points into the list that the removal may change.
        if (found != files.end())
            RemoveProjectFile(KUI_PreviewPrjFile(*found));
    }
}

void KUI_MyFavouritesListView::dragEnterEvent(QDragEnterEvent* e)
{
    if (Acceptable(e->mimeData()).empty())
        e->ignore();
    else
        e->acceptProposedAction();
}

void KUI_MyFavouritesListView::dragMoveEvent(QDragMoveEvent* e)
{
    if (Acceptable(e->mimeData()).empty()) {
        e->ignore();
        return;
    }
    // The action is set to a link whatever the source proposed: the list refers to the project
    // file and does not take it over.
    e->setDropAction(Qt::LinkAction);
    e->accept();
}

void KUI_MyFavouritesListView::dropEvent(QDropEvent* e)
{
    const std::vector<KUI_PreviewPrjFile> files = Acceptable(e->mimeData());
    // A mixed drop counts as a success: of five URLs with two usable projects, two are added and
    // the drop is accepted.
    for (const KUI_PreviewPrjFile& file : files)
        AddProjectFile(file);
    if (files.empty()) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::LinkAction);
    e->accept();
}
