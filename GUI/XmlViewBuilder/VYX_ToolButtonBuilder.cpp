/*
 * Builds a tool button from an element's images and its action. The images are gathered into one
 * icon, which is given to the action before the button is bound to it, and then saved in the
 * button for the time after the pointer leaves. Size attributes are applied early because the icon
 * size may be derived from the button's size.
 */
#include "VYX_ToolButtonBuilder.h"

#include "VYX_BuilderFactory.h"
#include "VYX_ButtonBuilder.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_ToolButton.h"

#include <QAction>
#include <QIcon>

QWidget* VYX_ToolButtonBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner,
    QWidget* parent, const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const auto read = [&](const char* key) { return attribute(element, QString::fromLatin1(key)); };
    const VYX_ButtonContent content(element);
    // An element without content builds no widget, and the null goes back through build to the
    // caller.
    if (content.isEmpty())
        return nullptr;
    const QString& actionId = content.actionId;
    QAction* action = content.action;
    const QString& image = content.image;

    auto* button = new VYX_ToolButton(parent, name);
    setCommonAttributes(button, element);
    setStyleAttributes(button, style);
    button->setAutoRepeat(read("autorepeat") == QLatin1String("true"));

    // "active" is the image of the checked state (QIcon::On), while "over" fills QIcon::Active,
    // the mode VYX_ToolButton asks for when the pointer enters.
    const QString active = read("active");
    const QString over = read("over");
    QIcon icon;
    if (!image.isNull())
        icon.addPixmap(VYX_LoadPixmap(viewFilePath(node, image)), QIcon::Normal, QIcon::Off);
    if (!active.isNull())
        icon.addPixmap(VYX_LoadPixmap(viewFilePath(node, active)), QIcon::Normal, QIcon::On);
    if (!over.isNull()) {
        const QPixmap overImage = VYX_LoadPixmap(viewFilePath(node, over));
        icon.addPixmap(overImage, QIcon::Active, QIcon::Off);
        icon.addPixmap(overImage, QIcon::Active, QIcon::On);
    }
    // Counts the attributes that are written, not the pictures that could be loaded.
    const bool hasImages = !image.isNull() || !active.isNull() || !over.isNull();

    if (action) {
        // Other widgets showing this action change their icon too.
        if (hasImages)
            action->setIcon(icon);
        button->setDefaultAction(action);
        VYX_BuilderFactory::setActionUsed(actionId, button);
    }
    // Without images of its own the button shows its action's icon, also
    // once the pointer has left it.
    button->setIcons(action && !hasImages ? action->icon() : icon);
    // "iconsize" gives palettes square icons of one size whatever the
    // button's size; without it the icon fills the button.
    const int iconSize = read("iconsize").toInt();
    // With iconsize="24" a button fixed at 34 by 34 gets a 24 by 24 icon; an absent, zero or
    // unreadable "iconsize" gives 34 by 34.
    button->setIconSize(iconSize > 0 ? QSize(iconSize, iconSize) : button->size());
    connectSlot(button, SIGNAL(clicked()), owner, read("slot"));
    return button;
}
