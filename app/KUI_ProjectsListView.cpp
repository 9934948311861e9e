/*
 * Fills an icon list with packed project files and lets them be dragged out as file URLs. A change
 * of folder, explicit files or patterns ends in updateList, which works out the paths to show and
 * hands them to ApplyList, where the items are rebuilt from scratch. Each item gets its descriptor
 * and thumbnail through ReadPreview, from the unpack cache when the copy there is current and
 * otherwise straight from the archive within size limits. Once a folder has been set the list
 * stays in folder mode, and adding or removing single files has no effect.
 */
#include "KUI_ProjectsListView.h"

#include "KUI_ProjectFileBuilder.h"
#include "RM_CoreResource.h"
#include "UT_UnzipMgr.h"
#include "UT_ZipEntryReader.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Bounds on what a listed archive may make us read: the list and a
// thumbnail are small files the program writes itself.
constexpr std::size_t kMaxAddedFilesInfoBytes = 1 << 20;
// Applies to a packed thumbnail and to an already unpacked one alike.
constexpr std::size_t kMaxThumbnailBytes = 8 << 20;
// In pixels. At four bytes a pixel the largest accepted picture takes 2048 * 2048 * 4 bytes, 16
// MiB, once decoded.
constexpr int kMaxThumbnailSide = 2048;

// The trailing slash belongs to the value, because entry names are formed by plain appending.
const char* const kAddedFolder = "AddedFiles/";

QImage ErrorImage()
{
    return QImage(
        RM_CoreResource::RM_GetResourcePath(UT_String(u"icons/TemplateBrowserLib/large_error.png")).ToQString());
}

QImage DecodeImage(QIODevice& device)
{
    QImageReader reader(&device);
    // The size is asked for before any pixels are decoded, so a small file that declares a huge
    // picture is refused cheaply. A picture whose size cannot be told beforehand is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide)
        return QImage();
    return reader.read();
}

QImage LoadImageFile(const UT_String& path)
{
    QFile file(path.ToQString());
    // A missing file reports size 0 and passes the first test, then fails to open; either way the
    // caller gets a null image.
    if (file.size() > qint64(kMaxThumbnailBytes) || !file.open(QIODevice::ReadOnly))
        return QImage();
    return DecodeImage(file);
}

// A relative path that stays inside the added-files folder.
bool IsPlainRelative(const QString& relative)
{
    // A backslash separates folders on Windows but would not be split below, so "a\..\b" would
    // pass as a single harmless part.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\')))
        return false;
    // "a//b" and "a/" leave an empty part and are refused like "." and ".."; "sub/pic.png" passes.
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".");
    });
}

// The added-file table as "addedFilesInfo.afi" inside the archive gives it,
// keeping the entries whose file the archive holds.
std::map<UT_String, UT_String> ReadTable(const UT_ZipEntryReader& archive)
{
    std::map<UT_String, UT_String> table;
    std::string bytes;
    if (!archive.Read(std::string(kAddedFolder) + KUI_PrjFile::kAddedFilesInfo, kMaxAddedFilesInfoBytes, bytes))
        return table;
    // The reader works on the memory of `bytes` without copying it, so the string must stay
    // unchanged until parsing ends.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    // Filled apart from the result, since an error in the XML may show only after several good
    // entries.
    std::map<UT_String, UT_String> found;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // The root element has depth 1, so only its direct children count. Skipping here keeps
            // the depth right, because it was raised before the test and the matching end tag
            // lowers it again.
            if (depth != 2 || xml.name() != QLatin1String("addedFile"))
                continue;
            const QString identifier = xml.attributes().value(QLatin1String("identificator")).toString();
            const QString relative = xml.attributes().value(QLatin1String("relativePath")).toString();
            if (identifier.isEmpty() || !IsPlainRelative(relative))
                continue;
            // When an identifier occurs twice, the later entry replaces the earlier one.
            if (archive.Has(kAddedFolder + relative.toStdString(), SIZE_MAX))
                found[UT_String(identifier)] = UT_String(relative);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // A malformed list is no list, as when it is read from the folder.
    if (!xml.hasError())
        table = std::move(found);
    return table;
}

// The unpack cache holds a copy of the file as it is now.
bool HasCurrentCopy(const UT_String& path)
{
    const auto& entries = UT_UnzipMgr::GetInstance()->GetEntries();
    const auto found = entries.find(path);
    if (found == entries.end() || found->second.folder.empty())
        return false;
    const UT_UnzipMgr::CacheEntry& entry = found->second;
    // A recorded time of 0 never counts as current, even if the file's own time also came back as
    // 0. The size catches a rewrite that left the time unchanged, and the folder test an unpacked
    // copy deleted meanwhile.
    return entry.modificationTime != 0 && entry.modificationTime == UT_UnzipMgr::GetLastModificationUTCTime(path)
        && entry.size == UT_UnzipMgr::GetFileSize(path) && QFileInfo(entry.folder.ToQString()).isDir();
}

// A descriptor with the given table, made without asking the cache.
class TableDescriptor : public KUI_PreviewPrjFile
{
public:
    TableDescriptor(const UT_String& path, std::map<UT_String, UT_String> table)
    {
        m_path = path;
        m_addedFiles = std::move(table);
    }
};

} // namespace

KUI_PreviewPrjFile KUI_ProjectsListViewItem::ReadPreview(const UT_String& path, QImage* thumbnail)
{
    if (HasCurrentCopy(path)) {
        KUI_PreviewPrjFile descriptor(path, false);
        if (thumbnail) {
            UT_String file;
            *thumbnail = descriptor.GetFile(_kthumbnailId, file) ? LoadImageFile(file) : QImage();
            if (thumbnail->isNull())
                *thumbnail = ErrorImage();
        }
        return descriptor;
    }
    const UT_ZipEntryReader archive(path);
    TableDescriptor descriptor(path, ReadTable(archive));
    if (thumbnail) {
        *thumbnail = QImage();
        const auto entry = descriptor.GetAddedFiles().find(_kthumbnailId);
        std::string bytes;
        if (entry != descriptor.GetAddedFiles().end()
            && archive.Read(kAddedFolder + entry->second.utf8(), kMaxThumbnailBytes, bytes)) {
            // Shares the memory of `bytes`, which lives until the image has been decoded.
            QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            *thumbnail = DecodeImage(buffer);
        }
        // No thumbnail entry, an entry that cannot be read and data that cannot be decoded all
        // arrive here as a null image.
        if (thumbnail->isNull())
            *thumbnail = ErrorImage();
    }
    // Returned as the base class. Nothing is lost in that copy, as TableDescriptor adds no fields
    // of its own.
    return descriptor;
}

KUI_ProjectsListViewItem::KUI_ProjectsListViewItem(const UT_String& path, QListWidget* list)
    : QListWidgetItem(list)
{
    // The cast limits the assignment to the descriptor part; the list-item part, already inserted
    // in `list` by its constructor, stays as it is.
    static_cast<KUI_PreviewPrjFile&>(*this) = ReadPreview(path, &m_thumbnail);
    // Only the last suffix is dropped: "a.b.ext" is shown as "a.b".
    setText(QFileInfo(path.ToQString()).completeBaseName());
    setIcon(QIcon(QPixmap::fromImage(m_thumbnail)));
}

KUI_ProjectsListView::KUI_ProjectsListView(QWidget* parent, bool dragEnabled, const char* name, Qt::WindowFlags flags)
    : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setWindowFlags(windowFlags() | flags);
    setFrameShape(QFrame::NoFrame);
    setViewMode(QListView::IconMode);
    setIconSize(QSize(50, 50));
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &KUI_ProjectsListView::OnItemDblClicked);
    // Items stay where the list puts them; setting this resets the drag
    // flags, so it comes first.
    setMovement(QListView::Static);
    setDragEnabled(dragEnabled);
    setAcceptDrops(dragEnabled);
    viewport()->setAcceptDrops(dragEnabled);
    setDropIndicatorShown(dragEnabled);
}

KUI_ProjectsListView::~KUI_ProjectsListView() = default;

void KUI_ProjectsListView::SetDataFromPath(const UT_String& folder)
{
    m_folderMode = true;
    m_dataFolder = folder;
    updateList();
}

void KUI_ProjectsListView::SetFilter(const std::vector<UT_String>& patterns)
{
    // Until patterns are set, an explicit list shows nothing, because an empty pattern list keeps
    // no file.
    m_patterns = patterns;
    updateList();
}

void KUI_ProjectsListView::AddProjectFile(const KUI_PreviewPrjFile& file)
{
    if (m_folderMode || !file.IsValid() || std::find(m_files.begin(), m_files.end(), file) != m_files.end())
        return;
    m_files.push_back(file);
    updateList();
    // Sent even when the patterns keep the new file out of the shown list.
    Q_EMIT ItemAdd();
}

void KUI_ProjectsListView::RemoveProjectFile(const KUI_PreviewPrjFile& file)
{
    if (m_folderMode)
        return;
    std::erase(m_files, file);
    updateList();
    Q_EMIT ItemRemoved();
}

bool KUI_ProjectsListView::WillBeFiltred(const KUI_PreviewPrjFile& file) const
{
    // Runs the filter that updateList uses for explicit files, so the answer agrees with what that
    // list would show.
    std::vector<KUI_PreviewPrjFile> one {file};
    KUI_ProjectFileBuilder::ApplyFilter(one, m_patterns);
    return one.empty();
}

KUI_ProjectsListViewItem* KUI_ProjectsListView::projectItem(int row) const
{
    return dynamic_cast<KUI_ProjectsListViewItem*>(item(row));
}

void KUI_ProjectsListView::selectAll()
{
    if (selectionMode() != QAbstractItemView::SingleSelection && selectionMode() != QAbstractItemView::NoSelection)
        QListWidget::selectAll();
}

void KUI_ProjectsListView::OnItemDblClicked(QListWidgetItem* item)
{
    Q_EMIT mouseDoubleClicked(dynamic_cast<KUI_ProjectsListViewItem*>(item));
}

bool KUI_ProjectsListView::event(QEvent* e)
{
    auto* current = dynamic_cast<KUI_ProjectsListViewItem*>(currentItem());
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The signal goes out before the base class sees the key, which is passed on in any case.
        // Receivers get null when there is no current item.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            Q_EMIT returnPressed(current);
        else if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            Q_EMIT deletePressed(current);
    }
    return QListWidget::event(e);
}

// Context-menu requests come through the viewport as well as the list
// itself; both end here.
void KUI_ProjectsListView::contextMenuEvent(QContextMenuEvent* e)
{
    Q_EMIT contextMenuRequested(dynamic_cast<KUI_ProjectsListViewItem*>(currentItem()), e->globalPos());
    QListWidget::contextMenuEvent(e);
}

void KUI_ProjectsListView::updateList()
{
    if (m_folderMode) {
        if (m_dataFolder.empty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ApplyList(KUI_ProjectFileBuilder::PathsIn(m_dataFolder, m_patterns));
        QApplication::restoreOverrideCursor();
        return;
    }
    // The filter works on a copy, so m_files keeps files that are hidden now and a wider filter
    // can bring them back.
    std::vector<KUI_PreviewPrjFile> files = m_files;
    KUI_ProjectFileBuilder::ApplyFilter(files, m_patterns);
    std::vector<UT_String> paths;
    paths.reserve(files.size());
    for (const KUI_PreviewPrjFile& file : files)
        paths.push_back(file.filePath());
    ApplyList(paths);
}

void KUI_ProjectsListView::ApplyList(const std::vector<UT_String>& paths)
{
    // Read before clear(), which deletes the items and with them the current row.
    const int row = currentRow();
    clear();
    m_shownFiles.clear();
    m_shownFiles.reserve(paths.size());
    // Each item reads what it shows itself: from the archive, or from the
    // unpack cache when it holds a current copy.
    for (const UT_String& path : paths)
        m_shownFiles.push_back(*new KUI_ProjectsListViewItem(path, this));
    if (count() == 0)
        return;
    // The row number is kept, not the project: with row 4 current, a rebuild to six items stays on
    // row 4, while one to three items goes to row 0.
    setCurrentRow(row >= 0 && row < count() ? row : 0);
}

Qt::DropAction KUI_ProjectsListView::DragSelection(std::vector<UT_String>& dragged)
{
    dragged.clear();
    const QList<QListWidgetItem*> selected = selectedItems();
    QList<QUrl> urls;
    for (QListWidgetItem* each : selected) {
        if (const auto* project = dynamic_cast<KUI_ProjectsListViewItem*>(each)) {
            urls << QUrl::fromLocalFile(project->filePath().ToQString());
            dragged.push_back(project->filePath());
        }
    }
    const auto* first = selected.isEmpty() ? nullptr : dynamic_cast<KUI_ProjectsListViewItem*>(selected.first());
    if (urls.isEmpty() || !first) {
        dragged.clear();
        return Qt::IgnoreAction;
    }
    // The drag takes ownership of the data once it is set, so it is not deleted here.
    auto* data = new QMimeData;
    data->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pixmap = QPixmap::fromImage(first->thumbnail());
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    const QPixmap cursor(
        RM_CoreResource::RM_GetResourcePath(UT_String(u"Styles/images/dragProject_add.png")).ToQString());
    if (!cursor.isNull())
        drag->setDragCursor(cursor, Qt::LinkAction);
    return ExecDrag(drag, Qt::LinkAction);
}

Qt::DropAction KUI_ProjectsListView::ExecDrag(QDrag* drag, Qt::DropActions offered)
{
    return drag->exec(offered, Qt::LinkAction);
}

void KUI_ProjectsListView::startDrag(Qt::DropActions)
{
    // The supported actions passed in are ignored and only linking is offered. The resulting
    // action is dropped as well, so no row is removed after a drag, as the base class would do
    // after a move.
    std::vector<UT_String> dragged;
    DragSelection(dragged);
}

void KUI_ProjectsListView::dragEnterEvent(QDragEnterEvent* e)
{
    // Drags are refused here and in the two handlers below, even when the constructor enabled
    // drops.
    e->ignore();
}

void KUI_ProjectsListView::dragMoveEvent(QDragMoveEvent* e)
{
    e->ignore();
}

void KUI_ProjectsListView::dropEvent(QDropEvent* e)
{
    e->ignore();
}
