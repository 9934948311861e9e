/*
 * Turns a "button" element into a plain or SVG button. VYX_ButtonContent first resolves the
 * action, text and image, and an element with none of them yields no widget. The action's icon or
 * text is applied first, then the element's own image replaces it, and the element's text is used
 * only when no image could be shown.
 */
#include "VYX_ButtonBuilder.h"

#include "VYX_BuilderFactory.h"
#include "VYX_Button.h"
#include "VYX_Localizer.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_SVGButton.h"

#include <QAction>
#include <QIcon>

// The action is looked up from actionId, so actionId must stay declared before action in the
// struct: members are initialised in declaration order.
VYX_ButtonContent::VYX_ButtonContent(const QDomElement& element)
    : actionId(VYX_WidgetBuilder::attribute(element, QStringLiteral("action")))
    , action(VYX_BuilderFactory::getAction(actionId))
    , text(VYX_Localizer::Instance()->GetString(VYX_WidgetBuilder::attribute(element, QStringLiteral("text"))))
    , image(VYX_Localizer::Instance()->GetResourcePath(VYX_WidgetBuilder::attribute(element, QStringLiteral("image"))))
{ }

QWidget* VYX_ButtonBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const auto read = [&](const char* key) { return attribute(element, QString::fromLatin1(key)); };
    const VYX_ButtonContent content(element);
    // Leaves before any widget is created, so there is nothing to clean up.
    if (content.isEmpty())
        return nullptr;
    const QString& actionId = content.actionId;
    QAction* action = content.action;
    const QString& text = content.text;
    const QString& image = content.image;

    VYX_Button* button = nullptr;
    if (read("svg") == QLatin1String("1")) {
        auto* svg = new VYX_SVGButton(parent, name);
        const QString picture = viewFilePath(node, QStringLiteral("images/bubbles.svg"));
        if (VYX_IsRegularFile(picture))
            svg->loadPicture(picture);
        button = svg;
    } else {
        button = new VYX_Button(parent, name);
    }
    setCommonAttributes(button, element);
    setStyleAttributes(button, style);
    // Either the element or its action can make the button checkable; this must be settled before
    // the "active" image is considered below.
    button->setCheckable(read("toggle") == QLatin1String("true") || (action && action->isCheckable()));
    button->setAutoRepeat(read("autorepeat") == QLatin1String("true"));

    if (action) {
        VYX_BuilderFactory::setActionUsed(actionId, button);
        button->setIcon(action->icon());
        // The icon is rendered at the size the button has by now, so whatever sizes it has to stay
        // above this line.
        const QSize size = button->size();
        if (!button->icon().isNull()) {
            const QPixmap normal = button->icon().pixmap(size, QIcon::Normal, QIcon::Off);
            button->setIcon(QIcon(normal));
            button->setNormalImage(normal);
            button->setActiveImage(action->icon().pixmap(size, QIcon::Active, QIcon::On));
        } else {
            // Drops the mnemonic markers: "&Open" becomes "Open".
            button->setText(action->text().remove(QLatin1Char('&')));
        }
        QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }

    // Stays false when the image fails to load, which lets the text take its place.
    bool imageShown = false;
    if (!image.isNull()) {
        const QPixmap loaded = VYX_LoadPixmap(viewFilePath(node, image));
        imageShown = !loaded.isNull();
        button->setNormalImage(loaded);
        const QString active = read("active");
        if (button->isCheckable() && !active.isNull()) {
            button->setActiveImage(VYX_LoadPixmap(viewFilePath(node, active)));
            // Connected only with an "active" image, so that checking the button swaps its icon.
            QObject::connect(button, &QAbstractButton::toggled, button, &VYX_Button::toggled);
        }
        if (const QString over = read("over"); !over.isNull())
            button->setOverImage(VYX_LoadPixmap(viewFilePath(node, over)));
        button->setIcon(QIcon(loaded));
        // Removes any text taken from the action; the element's own text is set below if the image
        // did not load.
        button->setText(QString());
    }
    if (!imageShown && !text.isNull()) {
        setFontAttributes(button, element);
        button->setText(text);
    }
    connectSlot(button, SIGNAL(clicked()), owner, read("slot"));
    return button;
}
