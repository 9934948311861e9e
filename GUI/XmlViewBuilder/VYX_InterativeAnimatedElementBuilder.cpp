/*
 * Sets up a VYX_InterativeAnimatedElement from the attributes of an XML element. Text and image go
 * through VYX_Localizer first, the movies are loaded next, and the action and the signal
 * connections come last. Toggling reaches the new element's OnToggle, while a click reaches its
 * OnClicked and is also passed to connectSlot for the owner's slot.
 */
#include "VYX_InterativeAnimatedElementBuilder.h"

#include "VYX_BuilderFactory.h"
#include "VYX_InterativeAnimatedElement.h"
#include "VYX_Localizer.h"

#include <QAction>
#include <QLabel>

#include <algorithm>

QWidget* VYX_InterativeAnimatedElementBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner,
    QWidget* parent, const QString& name, Qt::WindowFlags, VYX_Style* style) const
{
    const auto read = [&](const char* key) { return attribute(element, QString::fromLatin1(key)); };
    // Only the exact text "true" switches an option on; a missing attribute counts as false.
    const auto isTrue = [&](const char* key) { return read(key) == QLatin1String("true"); };
    const VYX_Localizer* localizer = VYX_Localizer::Instance();
    const QString text = localizer->GetString(read("text"));
    const QString image = localizer->GetResourcePath(read("image"));
    if (text.isNull() && image.isNull())
        return nullptr;

    auto* animated = new VYX_InterativeAnimatedElement(parent, name);
    setCommonAttributes(animated, element);
    setStyleAttributes(animated, style);

    const bool cacheAll = !isTrue("DisabledCacheMovie");
    const QString speedText = read("SpeedPercentage");
    // A movie at no speed or running backwards has no frame delay to wait.
    const int speed = speedText.isNull() ? 100 : std::clamp(number(speedText), 1, 10000);
    const bool transformTextImages = isTrue("EnabledTextImageTransformation");
    const QString actionId = read("action");
    QAction* action = VYX_BuilderFactory::getAction(actionId);
    const bool checkable = isTrue("toggle") || (action && action->isCheckable());

    animated->setBaseImagePath(viewFilePath(node, image), cacheAll, speed, transformTextImages);
    animated->setCheckable(checkable);
    animated->setAutoRepeat(isTrue("autorepeat"));
    animated->setIsButton(isTrue("IsButton"));
    animated->textLabel()->setVisible(isTrue("ShowLabel"));
    // Both settings are in place before the action is added, so actionEvent writes the action's
    // text only when there is neither a text image nor an override.
    animated->setUseTextImage(isTrue("UseTextImage"));
    animated->overWriteActionText(text);
    animated->imageLabel()->setScaledContents(isTrue("ScaledContent"));
    if (action) {
        animated->setDefaultAction(action);
        VYX_BuilderFactory::setActionUsed(actionId, animated);
    }
    if (checkable)
        QObject::connect(animated, &QAbstractButton::toggled, animated, &VYX_InterativeAnimatedElement::OnToggle);
    animated->setIconSize(animated->size());
    animated->setLink(read("url"));
    // Connected even without a url, as OnClicked ignores an empty link.
    QObject::connect(animated, &QAbstractButton::clicked, animated, &VYX_InterativeAnimatedElement::OnClicked);
    connectSlot(animated, SIGNAL(clicked()), owner, read("slot"));
    return animated;
}
