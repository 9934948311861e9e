#include "RM_GuiResource.h"

#include "GUT_Action.h"
#include "PR_PrefsGUI.h"
#include "RM_CursorManager.h"
#include "RM_RenderResource.h"
#include "UT_SkinsManager.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

namespace {

// The image of an icon name in the current theme's folder.
QImage ThemeImage(const UT_String& name)
{
    QString relative = (PR_PrefsGUI::GetInstance()->CurrentThemePath() + name).ToQString();
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return RM_RenderResource::RM_LoadImage(UT_String(relative));
}

// tool.png -> tool.small.png
UT_String SmallName(const UT_String& name)
{
    const QString text = name.ToQString();
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return UT_String(text + QStringLiteral(".small"));
    return UT_String(text.left(dot) + QStringLiteral(".small") + text.mid(dot));
}

// Adds one image for one state: unchanged when active, faded when normal,
// transparent when disabled. Reports whether it has the current icon size.
bool AddImage(QIcon& icon, const QImage& image, QIcon::State state)
{
    QImage faded = image;
    RM_RenderResource::RM_FadeWhiteImage(faded, RM_RenderResource::RM_Fade(1), 0u);
    QPixmap empty(image.size());
    empty.fill(Qt::transparent);
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Active, state);
    icon.addPixmap(QPixmap::fromImage(faded), QIcon::Normal, state);
    icon.addPixmap(empty, QIcon::Disabled, state);
    const int size = PR_PrefsGUI::GetInstance()->CurrentIconSizeInt();
    return image.width() == size && image.height() == size;
}

QImage Pressed(QImage image)
{
    RM_RenderResource::RM_ToggleImage(image);
    return image;
}

QIcon LoadIconForAction(const UT_String& icon, const UT_String& toggled, bool checkable, unsigned colour)
{
    if (!checkable)
        return RM_GuiResource::RM_LoadFadeWhiteIconSet(icon, colour);
    if (toggled.empty())
        return RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(icon, colour);
    return RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(icon, toggled, colour);
}

} // namespace

void RM_GuiResource::RM_InstallGuiResources()
{
    UT_SkinsManager::InstallAsSkinResolver();
    GUT_Action::SetIconSetLoader(LoadIconForAction);
    RM_CursorManager::GetInstance();
}

QIcon RM_GuiResource::RM_LoadFadeWhiteIconSet(const UT_String& name, const unsigned&)
{
    const QImage image = ThemeImage(name);
    if (image.isNull())
        return {};
    QIcon icon;
    if (AddImage(icon, image, QIcon::Off)) {
        const QImage small = ThemeImage(SmallName(name));
        if (!small.isNull())
            AddImage(icon, small, QIcon::Off);
    }
    return icon;
}

QIcon RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(
    const UT_String& name, const UT_String& toggledName, const unsigned&)
{
    const QImage off = ThemeImage(name);
    const QImage on = ThemeImage(toggledName);
    if (off.isNull() || on.isNull())
        return {};
    QIcon icon;
    const bool offSmall = AddImage(icon, off, QIcon::Off);
    const bool onSmall = AddImage(icon, on, QIcon::On);
    if (offSmall) {
        const QImage small = ThemeImage(SmallName(name));
        if (!small.isNull())
            AddImage(icon, small, QIcon::Off);
    }
    if (onSmall) {
        const QImage small = ThemeImage(SmallName(toggledName));
        if (!small.isNull())
            AddImage(icon, small, QIcon::On);
    }
    return icon;
}

QIcon RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(const UT_String& name, const unsigned&)
{
    const QImage image = ThemeImage(name);
    if (image.isNull())
        return {};
    QIcon icon;
    const bool onSmall = AddImage(icon, Pressed(image), QIcon::On);
    const bool offSmall = AddImage(icon, image, QIcon::Off);
    if (onSmall || offSmall) {
        const QImage small = ThemeImage(SmallName(name));
        if (!small.isNull()) {
            if (onSmall)
                AddImage(icon, Pressed(small), QIcon::On);
            if (offSmall)
                AddImage(icon, small, QIcon::Off);
        }
    }
    return icon;
}

QCursor RM_GuiResource::RM_LoadCursor(const UT_String& name, int hotX, int hotY)
{
    const QPixmap pixmap = RM_RenderResource::RM_LoadPixmap(UT_String(u"cursors/macos/") + name);
    return QCursor(pixmap, hotX, hotY);
}

QString RM_GuiResource::RM_LoadCurrentStyle()
{
    QFile file(PR_PrefsGUI::GetInstance()->CurrentStyleFile().ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(file.readAll());
    const QString open = QStringLiteral("<image>");
    const QString close = QStringLiteral("</image>");
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0)
            break;
        const qsizetype nameStart = start + open.size();
        const UT_String name(text.mid(nameStart, end - nameStart));
        const QString resolved = UT_SkinsManager::GetInstance()->GetImageDirectory(name).ToQString();
        text.replace(start, end + close.size() - start, resolved);
        from = start + resolved.size();
    }
    return text;
}
