/*
 * Finds the icon of a file or web page and hands it out as a pixmap of fixed size, held in one
 * buffer that the next call overwrites.
 */
#include "UI_FileIconProvider.h"

#include <QFileInfo>
#include <QIcon>

namespace {

// Links pointing at links: followed this far (a loop ends here).
constexpr int kMaxLinkHops = 16;

} // namespace

UI_FileIconProvider::UI_FileIconProvider(QObject*, const char*)
    : d(std::make_unique<UI_FileIconProvider_Private>())
{ }

UI_FileIconProvider::~UI_FileIconProvider() = default;

const QPixmap* UI_FileIconProvider::pixmap(const QFileInfo& info)
{
    QFileInfo file = info;
    for (int hop = 0; hop < kMaxLinkHops && file.isSymLink() && !file.symLinkTarget().isEmpty(); ++hop)
        file = QFileInfo(file.symLinkTarget());
    QIcon icon;
    // A link that is still a link after 16 hops gets the general file icon, as do an empty path
    // and a missing file.
    if (!file.filePath().isEmpty() && file.exists() && !file.isSymLink())
        icon = QFileIconProvider::icon(file);
    if (icon.isNull())
        icon = QFileIconProvider::icon(QFileIconProvider::File);
    return Keep(icon);
}

const QPixmap* UI_FileIconProvider::webPagePixmap()
{
    const QIcon icon = QIcon::fromTheme(QStringLiteral("text-html"));
    // An empty QFileInfo has no path, so pixmap() falls back to the general file icon.
    if (icon.isNull())
        return pixmap(QFileInfo());
    return Keep(icon);
}

const QPixmap* UI_FileIconProvider::Keep(const QIcon& icon)
{
    QPixmap pixmap = icon.pixmap(d->m_size);
    if (pixmap.isNull()) {
        pixmap = QPixmap(d->m_size);
        pixmap.fill(Qt::transparent);
    } else if (pixmap.size() != d->m_size) {
        // Stretched if need be, so list rows keep equal icon sizes.
        pixmap = pixmap.scaled(d->m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    d->m_last = pixmap;
    return &d->m_last;
}
