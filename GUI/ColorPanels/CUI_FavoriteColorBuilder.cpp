#include "CUI_FavoriteColorBuilder.h"

#include "CUI_FavoriteColor.h"
#include "VYX_BuilderFactory.h"
#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"

#include <QBitmap>

namespace {

QPixmap SkinImage(const QDomNode& node, const QString& name)
{
    return VYX_LoadPixmap(VYX_WidgetBuilder::viewFilePath(node, VYX_Localizer::Instance()->GetResourcePath(name)));
}

// A channel of the starting colour; -1 when absent.
int Channel(const QDomElement& element, const QString& name)
{
    const QString text = VYX_WidgetBuilder::attribute(element, name);
    return text.isNull() ? -1 : VYX_WidgetBuilder::number(text);
}

} // namespace

void CUI_FavoriteColorBuilder::registerBuilder()
{
    VYX_BuilderFactory::registerBuilder(QStringLiteral("favoriteColor"), new CUI_FavoriteColorBuilder);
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
    pot->SetBackgroundImage(SkinImage(node, image));
    pot->SetSelectedBackgroundImage(SkinImage(node, selected));
    const QPixmap maskImage = SkinImage(node, mask);
    pot->SetColorMask(maskImage.isNull() ? QBitmap() : maskImage.mask());
    const int red = Channel(element, QStringLiteral("r"));
    const int green = Channel(element, QStringLiteral("g"));
    const int blue = Channel(element, QStringLiteral("b"));
    if (red != -1 && green != -1 && blue != -1)
        pot->SetColor(QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)));
    return pot;
}
