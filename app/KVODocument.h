#pragma once

#include "UT_String.h"

#include <QObject>

// The open project.
// TODO(app): the project document (new, open, save and the packed project
// file) comes with the document's own work; until then a document holds only
// its name and whether it has unsaved changes, and saving it fails, so that
// closing with unsaved changes never loses them silently.
class KVODocument : public QObject
{
    Q_OBJECT

public:
    explicit KVODocument(QObject* parent = nullptr);

    const UT_String& GetTitle() const { return m_title; }
    void SetTitle(const UT_String& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    // True when the project was written; false keeps it modified.
    bool save();

private:
    UT_String m_title;
    bool m_modified = false;
};
