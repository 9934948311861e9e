#pragma once

#include "UT_String.h"

#include <QObject>

#include <memory>

class CAnimationSetObj;

// The open project: its animation set, which is the current one while the
// document lives, and whether it has unsaved changes. The document has the
// application build its GUI once the animation set exists and tear it down
// again when the document goes.
// TODO(app): opening, saving and the packed project file come with the
// project file commands; until then a document is a new, empty project and
// saving it fails, so that closing with unsaved changes never loses them
// silently.
class KVODocument : public QObject
{
    Q_OBJECT

public:
    explicit KVODocument(QObject* parent = nullptr);
    ~KVODocument() override;

    // Makes a new, empty project and builds its GUI.
    void OnNewDocument();

    CAnimationSetObj* GetAnimationSet() const { return m_animationSet.get(); }
    const UT_String& GetTitle() const { return m_title; }
    void SetTitle(const UT_String& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    // True when the project was written; false keeps it modified.
    bool save();

private:
    std::unique_ptr<CAnimationSetObj> m_animationSet;
    UT_String m_title;
    bool m_modified = false;
};
