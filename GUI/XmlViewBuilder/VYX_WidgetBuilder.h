#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <Qt>

class QAbstractScrollArea;
class QObject;
class QWidget;
class VYX_Style;

// Base of every element builder of the XML views: one instance per element
// kind, holding the attribute handling all builders share.
class VYX_WidgetBuilder
{
public:
    virtual ~VYX_WidgetBuilder() = default;

    // Reads the element's "name" and "style" and lets the builder create its
    // widget in `parent`; null when the element describes no widget.
    virtual QWidget* build(const QDomNode& node, QWidget* owner, QWidget* parent) const;

    // Background, size limits and tooltip.
    void setCommonAttributes(QWidget* widget, const QDomElement& element) const;
    // Gives the widget the style; the widget owns it from then on.
    void setStyleAttributes(QWidget* widget, VYX_Style* style) const;
    // "hscrollbar" and "vscrollbar" of list boxes and list views.
    void setScrollViewAttributes(QAbstractScrollArea* view, const QDomElement& element) const;
    // "font", "size", "bold" and "italic"; also used for a layout's owner.
    static void setFontAttributes(QWidget* widget, const QDomElement& element);

    // The attribute's text; null when the element lacks it.
    static QString attribute(const QDomElement& element, const QString& name);
    // A base-10 number; a text that is not a number counts as 0.
    static int number(const QString& text);
    // A file path as written in a view: relative paths resolve against the
    // folder of the view file the node was read from (not the process's
    // current directory); absolute and null paths come back unchanged.
    static QString viewFilePath(const QDomNode& node, const QString& path);
    // Records in the document the folder its view file lies in, for
    // viewFilePath.
    static void setViewFolder(QDomDocument& document, const QString& folder);
    // Connects `signal` of `sender` to the owner's slot written as in source,
    // for example "OnPlay()". Nothing when the slot text is null.
    static void connectSlot(QObject* sender, const char* signal, QWidget* owner, const QString& slot);

protected:
    virtual QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const = 0;
};
