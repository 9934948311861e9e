/*
 * Turns a "colorSampling" element into a picture widget once registerBuilder has entered the
 * builder under that name. Nothing is created until the required attribute has been found, so the
 * null return leaves nothing to free.
 */
#include "CUI_ColorSamplingBuilder.h"

#include "CUI_ColorSampling.h"
#include "CUI_SkinImages.h"
#include "VYX_BuilderFactory.h"

#include <memory>

void CUI_ColorSamplingBuilder::registerBuilder()
{
    // A name already taken keeps its builder; the refused one is ours to free.
    auto builder = std::make_unique<CUI_ColorSamplingBuilder>();
    if (VYX_BuilderFactory::registerBuilder(QStringLiteral("colorSampling"), builder.get()))
        builder.release();
}

QWidget* CUI_ColorSamplingBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const QString image = attribute(element, QStringLiteral("image"));
    if (image.isNull())
        return nullptr;
    auto* sampling = new CUI_ColorSampling(parent, name.toUtf8().constData());
    setCommonAttributes(sampling, element);
    setStyleAttributes(sampling, style);
    // Set after the common and style attributes, because it fixes the widget's size to the image
    // and so should have the last word.
    sampling->SetColorSamplingImage(CUI_SkinImage(node, image));
    if (const QString indicator = attribute(element, QStringLiteral("colorIndicator")); !indicator.isNull())
        sampling->SetColorIndicatorImage(CUI_SkinImage(node, indicator));
    return sampling;
}
