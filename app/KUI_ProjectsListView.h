#pragma once

#include "KUI_PrjFile.h"
#include "UT_String.h"

#include <QImage>
#include <QListWidget>
#include <QListWidgetItem>

#include <vector>

class QDrag;

// One project of a project list: its name and thumbnail, and the project's
// descriptor. The thumbnail and the added-file list are read straight from
// the archive unless the unpack cache already holds a current copy of it,
// so listing a folder unpacks nothing.
class KUI_ProjectsListViewItem : public QListWidgetItem, public KUI_PreviewPrjFile
{
public:
    KUI_ProjectsListViewItem(const UT_String& path, QListWidget* list);

    // The descriptor of `path` as a list sees it, read without unpacking
    // where no current unpacked copy exists; `thumbnail`, when asked, gets
    // the project's thumbnail or the error image. A damaged file gives an
    // empty table: no valid preview, the error image.
    static KUI_PreviewPrjFile ReadPreview(const UT_String& path, QImage* thumbnail = nullptr);

    const QImage& thumbnail() const { return m_thumbnail; }

private:
    QImage m_thumbnail;
};

// An icon list of packed project files: the projects of one folder, or an
// explicit list of them, kept by wildcard patterns. Drags its projects out
// as file URLs offering the link action.
class KUI_ProjectsListView : public QListWidget
{
    Q_OBJECT
public:
    explicit KUI_ProjectsListView(QWidget* parent = nullptr, bool dragEnabled = false, const char* name = nullptr,
        Qt::WindowFlags flags = Qt::WindowFlags());
    ~KUI_ProjectsListView() override;

    // The list follows the folder's projects from now on.
    void SetDataFromPath(const UT_String& folder);
    void SetFilter(const std::vector<UT_String>& patterns);
    // Explicit mode only: valid previews, each once.
    void AddProjectFile(const KUI_PreviewPrjFile& file);
    void RemoveProjectFile(const KUI_PreviewPrjFile& file);
    // The patterns would drop `file` (with no patterns every file is dropped).
    bool WillBeFiltred(const KUI_PreviewPrjFile& file) const;

    bool IsFolderMode() const { return m_folderMode; }
    const std::vector<KUI_PreviewPrjFile>& GetExplicitFiles() const { return m_files; }
    const std::vector<KUI_PreviewPrjFile>& GetShownFiles() const { return m_shownFiles; }
    KUI_ProjectsListViewItem* projectItem(int row) const;

public Q_SLOTS:
    void selectAll() override;
    void OnItemDblClicked(QListWidgetItem* item);

Q_SIGNALS:
    void contextMenuRequested(KUI_ProjectsListViewItem* item, QPoint globalPos);
    void returnPressed(KUI_ProjectsListViewItem* item);
    void deletePressed(KUI_ProjectsListViewItem* item);
    void mouseDoubleClicked(KUI_ProjectsListViewItem* item);
    void ItemAdd();
    void ItemRemoved();

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    void updateList();
    // Starts the drag of the selected projects; the action it ended with, or
    // no action when there was nothing to drag. The project paths dragged
    // are put in `dragged`.
    Qt::DropAction DragSelection(std::vector<UT_String>& dragged);
    // Runs a prepared drag (a seam for tests, which cannot drive the
    // platform's drag loop).
    virtual Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions offered);

private:
    void ApplyList(const std::vector<UT_String>& paths);

    UT_String m_dataFolder;
    std::vector<KUI_PreviewPrjFile> m_files;
    std::vector<UT_String> m_patterns;
    std::vector<KUI_PreviewPrjFile> m_shownFiles;
    bool m_folderMode = false;
};
