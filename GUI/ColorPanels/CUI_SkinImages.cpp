/*
 * Turns an image name from a view element into a pixmap or a raw image; both loaders share one
 * path lookup, and the raw one checks file and size before decoding.
 */
#include "CUI_SkinImages.h"

#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_WidgetBuilder.h"

#include <QImageReader>

namespace {

constexpr int kMaxSkinImageSide = 4096;

QString Resolved(const QDomNode& node, const QString& name)
{
    return VYX_WidgetBuilder::viewFilePath(node, VYX_Localizer::Instance()->GetResourcePath(name));
}

} // namespace

QPixmap CUI_SkinPixmap(const QDomNode& node, const QString& name)
{
    return VYX_LoadPixmap(Resolved(node, name));
}

QImage CUI_SkinImage(const QDomNode& node, const QString& name)
{
    const QString path = Resolved(node, name);
    if (path.isEmpty() || !VYX_IsRegularFile(path))
        return {};
    QImageReader reader(path);
    // An unknown size comes back invalid and ends as a null image too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSkinImageSide || size.height() > kMaxSkinImageSide)
        return {};
    return reader.read();
}
