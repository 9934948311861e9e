#include "RM_GuiResource.h"

#include "GUT_Action.h"
#include "PR_PrefsGUI.h"
#include "RM_CoreResource.h"
#include "RM_CursorManager.h"
#include "RM_RenderResource.h"
#include "UT_SkinsManager.h"

#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

// Drawn icons (".svg") are vector drawings: they are rendered at every size
// a button asks for instead of being read at one size.
bool IsDrawing(const UT_String& name)
{
    return name.ToQString().endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

QString ResolvedDrawing(const UT_String& prefix, const UT_String& name)
{
    QString relative = (prefix + name).ToQString();
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return RM_CoreResource::RM_GetResourcePath(UT_String(relative)).ToQString();
}

// The current theme's drawing, or the default one when the theme redraws
// only some icons: a theme of images must not leave the palette blank.
QString DrawingPath(const UT_String& name)
{
    const UT_String theme = PR_PrefsGUI::GetInstance()->CurrentThemePath();
    QString path = theme.empty() ? QString() : ResolvedDrawing(theme, name);
    if (path.isEmpty())
        path = ResolvedDrawing(UT_String(), name);
    return path;
}

// One parse of a drawing for every size it is rendered at: parsing was a
// large part of the cost of the palette's icons at start-up.
class RMIconDrawing
{
public:
    explicit RMIconDrawing(QString path)
        : m_path(std::move(path))
    { }

    // The null image when the drawing is missing or unreadable.
    QImage Render(int size)
    {
        if (m_path.isEmpty())
            return {};
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(m_path);
        if (!m_renderer->isValid())
            return {};
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_renderer->render(&painter);
        return image;
    }

private:
    QString m_path;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

// One rendering per size: the small size (from the ".small" drawing when
// there is one), the palette's 32 pixels and the current icon size. Empty
// when the drawing is missing or unreadable.
std::vector<QImage> RenderDrawing(const UT_String& name)
{
    const PR_PrefsGUI* prefs = PR_PrefsGUI::GetInstance();
    const int small = prefs->CurrentSmallIconSizeInt();
    std::vector<int> sizes {small, 32, prefs->CurrentIconSizeInt()};
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    const QString smallPath = DrawingPath(SmallName(name));
    RMIconDrawing drawing(DrawingPath(name));
    RMIconDrawing smallDrawing(smallPath);
    std::vector<QImage> images;
    for (const int size : sizes) {
        QImage image = size == small && !smallPath.isEmpty() ? smallDrawing.Render(size) : drawing.Render(size);
        if (image.isNull())
            return {};
        images.push_back(std::move(image));
    }
    return images;
}

// A drawing keeps its colours in the normal and the active mode, so a
// beginner reads the palette at a glance; the faded look marks a disabled
// command, which stays recognisable.
void AddDrawing(QIcon& icon, const QImage& image, QIcon::State state)
{
    QImage faded = image;
    RM_RenderResource::RM_FadeWhiteImage(faded, RM_RenderResource::RM_Fade(1), 0u);
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal, state);
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Active, state);
    icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled, state);
}

// `toggledName` empty: the on state is the pressed look of the drawing.
QIcon DrawingIconSet(const UT_String& name, const UT_String& toggledName, bool twoStates)
{
    const std::vector<QImage> off = RenderDrawing(name);
    if (off.empty())
        return {};
    std::vector<QImage> on;
    if (twoStates && !toggledName.empty()) {
        on = RenderDrawing(toggledName);
        if (on.empty())
            return {};
    } else if (twoStates) {
        for (const QImage& image : off)
            on.push_back(Pressed(image));
    }
    QIcon icon;
    for (const QImage& image : off)
        AddDrawing(icon, image, QIcon::Off);
    for (const QImage& image : on)
        AddDrawing(icon, image, QIcon::On);
    return icon;
}

QIcon LoadIconForAction(const UT_String& icon, const UT_String& toggled, bool checkable, unsigned colour)
{
    if (!checkable)
        return RM_GuiResource::RM_LoadFadeWhiteIconSet(icon, colour);
    if (toggled.empty())
        return RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(icon, colour);
    return RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(icon, toggled, colour);
}

// Builds an action's icon set the first time it is needed and answers from
// it. Rendering and fading every action's images took a third of the
// start-up, for icons most of which are never shown. Every answer is the
// built set's own at one device pixel per pixel: the caller (QIcon) scales
// for the screen as it would for the built set, so asking the built set
// through QIcon's scaling calls would scale twice.
class RMLazyActionIcon : public QIconEngine
{
public:
    RMLazyActionIcon(UT_String icon, UT_String toggled, bool checkable, unsigned colour)
        : m_icon(std::move(icon))
        , m_toggled(std::move(toggled))
        , m_checkable(checkable)
        , m_colour(colour)
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Built().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Built().pixmap(size, 1.0, mode, state);
    }
    // The built set's pixmaps have the size it reports: QIcon::actualSize
    // would first scale the asked size by the screen's pixel ratio.
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Built().isNull() ? QSize() : pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Built().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Built().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Built().addFile(fileName, size, mode, state);
    }
    bool isNull() override { return Built().isNull(); }
    QString iconName() override { return Built().name(); }
    QString key() const override { return QStringLiteral("RMLazyActionIcon"); }
    QIconEngine* clone() const override { return new RMLazyActionIcon(*this); }

private:
    QIcon& Built()
    {
        if (!m_built) {
            m_set = LoadIconForAction(m_icon, m_toggled, m_checkable, m_colour);
            m_built = true;
        }
        return m_set;
    }

    UT_String m_icon, m_toggled;
    bool m_checkable = false;
    unsigned m_colour = 0;
    bool m_built = false;
    QIcon m_set;
};

} // namespace

QIcon RM_GuiResource::RM_LoadActionIcon(
    const UT_String& name, const UT_String& toggledName, bool checkable, unsigned colour)
{
    return QIcon(new RMLazyActionIcon(name, toggledName, checkable, colour));
}

void RM_GuiResource::RM_InstallGuiResources()
{
    UT_SkinsManager::InstallAsSkinResolver();
    GUT_Action::SetIconSetLoader(RM_GuiResource::RM_LoadActionIcon);
    RM_CursorManager::GetInstance();
}

QIcon RM_GuiResource::RM_LoadFadeWhiteIconSet(const UT_String& name, const unsigned&)
{
    if (IsDrawing(name))
        return DrawingIconSet(name, UT_String(), false);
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
    if (IsDrawing(name))
        return DrawingIconSet(name, toggledName, true);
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
    if (IsDrawing(name))
        return DrawingIconSet(name, UT_String(), true);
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
