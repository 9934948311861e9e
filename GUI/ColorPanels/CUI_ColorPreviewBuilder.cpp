#include "CUI_ColorPreviewBuilder.h"

#include "CUI_ColorPreview.h"
#include "CUI_SkinImages.h"
#include "VYX_BuilderFactory.h"

#include <QBitmap>
#include <memory>

void CUI_ColorPreviewBuilder::registerBuilder()
{
    // A name already taken keeps its builder; the refused one is ours to free.
    auto builder = std::make_unique<CUI_ColorPreviewBuilder>();
    if (VYX_BuilderFactory::registerBuilder(QStringLiteral("colorPreview"), builder.get()))
        builder.release();
}

QWidget* CUI_ColorPreviewBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const QString image = attribute(element, QStringLiteral("image"));
    const QString mask = attribute(element, QStringLiteral("colorMask"));
    if (image.isNull() || mask.isNull())
        return nullptr;
    auto* preview = new CUI_ColorPreview(parent, name.toUtf8().constData());
    setCommonAttributes(preview, element);
    setStyleAttributes(preview, style);
    // The background first, so that the colour image takes its size.
    preview->SetBackgroundImage(CUI_SkinPixmap(node, image));
    const QPixmap maskImage = CUI_SkinPixmap(node, mask);
    preview->SetColorMask(maskImage.isNull() ? QBitmap() : maskImage.mask());
    return preview;
}
