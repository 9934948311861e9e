/*
 * Holds the attribute handling shared by the element builders. The build method looks up the
 * style, lets the derived _build create the widget, and keeps or drops the style depending on
 * whether it was given a parent. Attribute texts are null when absent, and the setters mostly
 * leave the widget alone in that case. Relative paths depend on the folder that setViewFolder
 * stores in the document, so it must be called before widgets are built.
 */
#include "VYX_WidgetBuilder.h"

#include "VYX_Localizer.h"
#include "VYX_QListBox.h"
#include "VYX_QListView.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_Style.h"
#include "VYX_StyleFactory.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDomProcessingInstruction>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {
// The processing instruction a view's document carries while it is built.
const QString& ViewFolderTarget()
{
    static const QString s_target = QStringLiteral("pellar-view-folder");
    return s_target;
}

// Point sizes beyond this only come from damaged files; glyphs that large
// cost seconds and megabytes to lay out.
constexpr int kMaxPointSize = 512;

// Colours the role the widget itself names as its background, which differs between widget types,
// and leaves the other palette entries as they are.
void SetBackgroundColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), color);
    widget->setPalette(palette);
}
} // namespace

QWidget* VYX_WidgetBuilder::build(const QDomNode& node, QWidget* owner, QWidget* parent) const
{
    const QDomElement element = node.toElement();
    const QString name = attribute(element, QStringLiteral("name"));
    std::unique_ptr<VYX_Style> style(VYX_StyleFactory::getStyle(attribute(element, QStringLiteral("style"))));
    // The style is still held by the pointer above while _build runs. If no widget adopts it, for
    // example because _build returned null, it is deleted when this method returns.
    QWidget* widget = _build(node, element, owner, parent, name, {}, style.get());
    // A style the builder gave to its widget belongs to that widget.
    if (style && style->parent())
        style.release();
    return widget;
}

void VYX_WidgetBuilder::setCommonAttributes(QWidget* widget, const QDomElement& element) const
{
    if (!widget)
        return;
    VYX_Localizer* localizer = VYX_Localizer::Instance();
    const QString image = localizer->GetResourcePath(attribute(element, QStringLiteral("backgroundimage")));
    const QString color = attribute(element, QStringLiteral("backgroundcolor"));
    // An image goes before a colour, and a colour before the parent's background.
    if (!image.isNull()) {
        // Without this Qt would not paint the palette's background for a plain child widget.
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setBrush(widget->backgroundRole(), QBrush(VYX_LoadPixmap(viewFilePath(element, image))));
        widget->setPalette(palette);
    } else if (!color.isNull()) {
        widget->setAutoFillBackground(true);
        SetBackgroundColor(widget, QColor::fromString(color));
    } else if (QWidget* parent = widget->parentWidget()) {
        const QColor inherited = parent->palette().color(parent->backgroundRole());
        // Most widgets already inherit that colour; setting a palette costs
        // a style update.
        if (inherited.isValid() && widget->palette().color(widget->backgroundRole()) != inherited)
            SetBackgroundColor(widget, inherited);
    }

    // Absent and unreadable numbers come back as 0, and the tests below accept positive values, so
    // minwidth="-5" leaves the limit as it was.
    const int minWidth = number(attribute(element, QStringLiteral("minwidth")));
    const int maxWidth = number(attribute(element, QStringLiteral("maxwidth")));
    const int minHeight = number(attribute(element, QStringLiteral("minheight")));
    const int maxHeight = number(attribute(element, QStringLiteral("maxheight")));
    if (minWidth > 0)
        widget->setMinimumWidth(minWidth);
    if (maxWidth > 0)
        widget->setMaximumWidth(maxWidth);
    if (minHeight > 0)
        widget->setMinimumHeight(minHeight);
    if (maxHeight > 0)
        widget->setMaximumHeight(maxHeight);

    // Applied after the limits because a fixed size replaces both of them: minwidth="50"
    // maxwidth="100" fixedwidth="80" ends with 80 as minimum and maximum.
    const int fixedWidth = number(attribute(element, QStringLiteral("fixedwidth")));
    const int fixedHeight = number(attribute(element, QStringLiteral("fixedheight")));
    if (fixedWidth > 0)
        widget->setFixedWidth(fixedWidth);
    if (fixedHeight > 0)
        widget->setFixedHeight(fixedHeight);

    const QString tooltip = localizer->GetHelpString(attribute(element, QStringLiteral("tooltip")));
    if (!tooltip.isNull())
        widget->setToolTip(tooltip);
}

void VYX_WidgetBuilder::setStyleAttributes(QWidget* widget, VYX_Style* style) const
{
    if (!widget || !style)
        return;
    // The style lives as long as the widget, which deletes it with its
    // other children.
    style->setParent(widget);
    // QWidget::setStyle does not take ownership, hence the parent set above. That parent is also
    // what tells build to let go of the style.
    widget->setStyle(style);
    if (auto* list = qobject_cast<VYX_QListBox*>(widget))
        list->setMargin(style->margin());
    else if (auto* tree = qobject_cast<VYX_QListView*>(widget))
        tree->setMargin(style->margin());
    // A StyledPanel frame is drawn through the widget's style, so the skin gets to paint it.
    // QLabel is a QFrame too, so a styled "text" also gets this frame.
    if (auto* frame = qobject_cast<QFrame*>(widget))
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
}

void VYX_WidgetBuilder::setScrollViewAttributes(QAbstractScrollArea* view, const QDomElement& element) const
{
    if (!view)
        return;
    // The text has three meanings: null leaves the bar alone, "false" switches it off, and
    // anything else is the name of a style for it.
    const auto apply = [&](const QString& text, Qt::Orientation orientation) {
        if (text.isNull())
            return;
        if (text == QLatin1String("false")) {
            if (orientation == Qt::Horizontal)
                view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            else
                view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            return;
        }
        QScrollBar* bar = orientation == Qt::Horizontal ? view->horizontalScrollBar() : view->verticalScrollBar();
        if (!bar)
            return;
        // An unknown name leaves the bar's style unchanged. Each bar gets its own copy, which is
        // deleted with the bar.
        if (VYX_Style* style = VYX_StyleFactory::getStyle(text)) {
            style->setParent(bar);
            bar->setStyle(style);
        }
    };
    apply(attribute(element, QStringLiteral("hscrollbar")), Qt::Horizontal);
    apply(attribute(element, QStringLiteral("vscrollbar")), Qt::Vertical);

    // The bars take the view's background as it is now, so a colour from setCommonAttributes
    // reaches them if that was called first.
    const QColor background = view->palette().color(view->backgroundRole());
    if (background.isValid()) {
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            if (bar)
                SetBackgroundColor(bar, background);
        }
    }
}

void VYX_WidgetBuilder::setFontAttributes(QWidget* widget, const QDomElement& element)
{
    if (!widget)
        return;
    const QFont current = widget->font();
    const bool currentBold = current.weight() > QFont::Normal;
    const bool currentItalic = current.style() != QFont::StyleNormal;

    const QString family = element.attribute(QStringLiteral("font"), current.family());
    // A font set in pixels has a point size of -1. That value then passes through as the default
    // and is handled below.
    int size = number(element.attribute(QStringLiteral("size"), QString::number(current.pointSize())));
    // Exactly "true" counts. An absent attribute or "True" means not bold, even when the widget's
    // current font is bold; "italic" works the same way.
    const bool bold = element.attribute(QStringLiteral("bold")) == QLatin1String("true");
    const bool italic = element.attribute(QStringLiteral("italic")) == QLatin1String("true");
    if (size <= 0)
        size = current.pointSize();
    // For example size="9000" becomes 512.
    size = std::min(size, kMaxPointSize);

    // Setting a font, even an equal one, would stop the widget from following later changes of its
    // parent's font.
    if (family == current.family() && size == current.pointSize() && bold == currentBold && italic == currentItalic)
        return;
    // Starts from the family alone, so other traits of the current font, such as underlining, are
    // not carried over.
    QFont font(family);
    if (size > 0)
        font.setPointSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    widget->setFont(font);
}

QString VYX_WidgetBuilder::attribute(const QDomElement& element, const QString& name)
{
    // Callers test isNull to tell an absent attribute from one written empty, so the two must stay
    // apart.
    if (!element.hasAttribute(name))
        return QString();
    const QString value = element.attribute(name);
    // A present attribute is never null, even when written empty.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

int VYX_WidgetBuilder::number(const QString& text)
{
    bool ok = false;
    // The whole text must be a number that fits an int: "12px" and "1.5" both give 0.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString VYX_WidgetBuilder::viewFilePath(const QDomNode& node, const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    const QDomDocument document = node.ownerDocument();
    // Searched from the end, where setViewFolder appends its instruction.
    for (QDomNode child = document.lastChild(); !child.isNull(); child = child.previousSibling()) {
        const QDomProcessingInstruction instruction = child.toProcessingInstruction();
        if (!instruction.isNull() && instruction.target() == ViewFolderTarget())
            return QDir(instruction.data()).filePath(path);
    }
    // In a document without a recorded folder the path stays as written.
    return path;
}

void VYX_WidgetBuilder::setViewFolder(QDomDocument& document, const QString& folder)
{
    for (QDomNode child = document.firstChild(); !child.isNull();) {
        // Fetched before the removal, because a removed node no longer has a sibling to go on to.
        const QDomNode next = child.nextSibling();
        // Removes an earlier entry, or one written in the file itself, so the document ends up
        // with a single folder.
        if (child.isProcessingInstruction() && child.toProcessingInstruction().target() == ViewFolderTarget())
            document.removeChild(child);
        child = next;
    }
    document.appendChild(document.createProcessingInstruction(ViewFolderTarget(), folder));
}

void VYX_WidgetBuilder::connectSlot(QObject* sender, const char* signal, QWidget* owner, const QString& slot)
{
    if (!sender || !owner || slot.isNull())
        return;
    // The leading "1" is what Qt's SLOT macro puts before a signature, so "OnPlay()" becomes
    // "1OnPlay()". Signals arrive here already wrapped in SIGNAL.
    const QByteArray method = QByteArray("1") + slot.toLatin1();
    // If the owner has no such slot, Qt prints a warning and the widget simply stays unconnected.
    QObject::connect(sender, signal, owner, method.constData());
}
