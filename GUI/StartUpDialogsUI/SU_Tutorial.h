#pragma once

#include "UT_String.h"

#include <QObject>
#include <QPixmap>

#include <memory>

class QDomElement;

// What one tutorial holds.
struct SU_Tutorial_Private
{
    int m_id = 0;
    UT_String m_caption;
    UT_String m_target;
    UT_String m_tooltip;
    UT_String m_application;
    QPixmap m_icon;
};

// One entry of a tutorial catalogue: a caption, a target (a web page, a
// project or any other file), an optional 16 x 16 icon and a tooltip that
// may carry rich text. Every new entry takes the next id of one counter of
// the run; copies keep the id of their source.
class SU_Tutorial : public QObject
{
    Q_OBJECT

public:
    SU_Tutorial();
    // Reads a "tutorial" element: the first "caption", "target",
    // "application", "icon" and "tooltip" inside it. "$TUTO", "$RES" and
    // "$HELP" in the target and icon name folders of the program.
    explicit SU_Tutorial(const QDomElement& element);
    SU_Tutorial(const SU_Tutorial& other);
    SU_Tutorial& operator=(const SU_Tutorial& other);
    ~SU_Tutorial() override;

    int tutorialID() const { return d->m_id; }
    UT_String caption() const { return d->m_caption; }
    UT_String target() const { return d->m_target; }
    UT_String tooltip() const { return d->m_tooltip; }
    UT_String application() const { return d->m_application; }
    const QPixmap& icon() const { return d->m_icon; }

    // The target starts with "http://" or "https://" (exactly so).
    bool isTargetURL() const;
    // The target has the project file extension.
    bool isTargetAppFile() const;
    // A caption, and a target that is a web address or an existing file.
    bool isValid() const;

    // `text` with its variables replaced: "$TUTO" by the tutorials folder;
    // then a text with "$RES" becomes the resource path of what is left
    // without "$RES/" (or "$RES"), and one with "$HELP" the help start page.
    static UT_String ResolveVariables(const UT_String& text);

private:
    std::unique_ptr<SU_Tutorial_Private> d;
};
