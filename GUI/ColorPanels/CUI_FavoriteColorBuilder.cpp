/*
 * Turns a "favoriteColor" element into a pot, with its images, mask and optional starting colour.
 * All required attributes are checked before the pot is created, so a refused element leaves
 * nothing behind.
 */
#include "CUI_FavoriteColorBuilder.h"

#include "CUI_FavoriteColor.h"
#include "CUI_SkinImages.h"
#include "VYX_BuilderFactory.h"

#include <QBitmap>
#include <memory>

namespace {

// A channel of the starting colour; -1 when absent.
int Channel(const QDomElement& element, const QString& name)
{
    const QString text = VYX_WidgetBuilder::attribute(element, name);
    return text.isNull() ? -1 : VYX_WidgetBuilder::number(text);
}

} // namespace

void CUI_FavoriteColorBuilder::registerBuilder()
{
    // A name already taken keeps its builder; the refused one is ours to free.
    auto builder = std::make_unique<CUI_FavoriteColorBuilder>();
    if (VYX_BuilderFactory::registerBuilder(QStringLiteral("favoriteColor"), builder.get()))
        builder.release();
}

QWidget* CUI_FavoriteColorBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const QString image = attribute(element, QStringLiteral("image"));
    const QString selected = attribute(element, QStringLiteral("imageSelected"));
    const QString mask = attribute(element, QStringLiteral("colorMask"));
    if (image.isNull() || selected.isNull() || mask.isNull())
        return nullptr;
    auto* pot = new CUI_FavoriteColor(parent, name.toUtf8().constData());
    setCommonAttributes(pot, element);
    setStyleAttributes(pot, style);
    // The background comes before mask and colour because it resizes the pot, and the colour image
    // is made at the pot's size at that moment.
    pot->SetBackgroundImage(CUI_SkinPixmap(node, image));
    pot->SetSelectedBackgroundImage(CUI_SkinPixmap(node, selected));
    const QPixmap maskImage = CUI_SkinPixmap(node, mask);
    // The mask is taken from the image's transparency. If the image could not be loaded, an empty
    // mask lets the colour fill the whole pot.
    pot->SetColorMask(maskImage.isNull() ? QBitmap() : maskImage.mask());
    const int red = Channel(element, QStringLiteral("r"));
    const int green = Channel(element, QStringLiteral("g"));
    const int blue = Channel(element, QStringLiteral("b"));
    // The colour counts only when all three channels are there. Channels of 300, 20 and -5 become
    // 255, 20 and 0, whereas a single -1 means absent and leaves the pot without a starting
    // colour.
    if (red != -1 && green != -1 && blue != -1)
        pot->SetColor(QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)));
    return pot;
}
