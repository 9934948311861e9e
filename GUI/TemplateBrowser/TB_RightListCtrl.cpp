/*
 * Shows the templates of one catalogue as list rows and maps the selected row back to its element.
 * Each row stores the id of an element added to the shared collection, so a refill has to remove
 * those elements along with the rows.
 */
#include "TB_RightListCtrl.h"

#include "TB_ItemCol.h"

#include "TB_CatalogNode.h"
#include "TB_TemplateNode.h"

#include <QFileInfo>

namespace {

constexpr int kTbListElementRole = Qt::UserRole + 1;

} // namespace

TB_RightListCtrl::TB_RightListCtrl(TB_ItemCol& collection, TB_PreviewCtrl* preview, QWidget* parent)
    : QListWidget(parent)
    , m_collection(collection)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("TB_RightListCtrl"));
    setIconSize(QSize(48, 36));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

TB_RightListCtrl::~TB_RightListCtrl() = default;

void TB_RightListCtrl::ClearItems()
{
    // The ids are stored in the rows, so the elements have to be removed before clear() deletes
    // the rows.
    for (int row = 0; row < count(); ++row)
        m_collection.RemoveItem(item(row)->data(kTbListElementRole).toInt());
    clear();
}

void TB_RightListCtrl::Update(TB_ItemId id)
{
    // The old rows' elements go before `id` is looked up, so `id` must not name one of them.
    ClearItems();
    m_shown = id;
    const TB_CatalogNode* catalogue = m_collection.At(id).GetCatalogNode();
    if (!catalogue)
        return;
    for (auto it = catalogue->Begin(); it != catalogue->End(); ++it) {
        if (!dynamic_cast<const TB_TemplateNode*>(*it))
            continue;
        // Names without their extension: the icon tells the kind.
        QString text = (*it)->GetName().ToQString();
        // Only the last extension goes, and a leading dot does not count: "a.b.kvt" becomes "a.b",
        // while ".kvt" stays whole.
        if (const qsizetype dot = text.lastIndexOf(QLatin1Char('.')); dot > 0)
            text.truncate(dot);
        auto* entry = new QListWidgetItem(QIcon(GetItemPixmaps(**it)), text, this);
        entry->setData(kTbListElementRole, m_collection.Add(TB_ItemElem(*it)));
    }
}

TB_ItemId TB_RightListCtrl::GetSelectedItemId() const
{
    const QListWidgetItem* current = currentItem();
    // In Qt an item can be current without being selected, so both are checked.
    return current && current->isSelected() ? current->data(kTbListElementRole).toInt() : 0;
}

bool TB_RightListCtrl::SelectItemNamed(const UT_String& name)
{
    const QString prefix = name.ToQString();
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        if (entry->text().startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentItem(entry);
            entry->setSelected(true);
            return true;
        }
    }
    return false;
}

QPixmap TB_RightListCtrl::GetItemPixmaps(const TB_Node& node) const
{
    if (node.GetFileType() != TB_Node::kTemplate || node.GetSavePath().empty())
        return {};
    const QFileInfo file(node.GetFileName().GetFilePath().ToQString());
    // completeBaseName() drops the last suffix alone, so "Walk.v2.kvt" looks for "Walk.v2.png".
    const QFileInfo picture(file.path() + QStringLiteral("/") + file.completeBaseName() + QStringLiteral(".png"));
    return picture.isFile() ? QPixmap(picture.filePath()) : QPixmap();
}
