#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;

// The projects opened last, most recent first, kept in the preferences (one
// path preference per entry) and shown in the "Recent Files" menu, which is
// rebuilt each time it opens.
class KVO_RecentFileList : public QObject
{
    Q_OBJECT

public:
    // `keyFormat` holds one "%d", filled with the entry's index.
    KVO_RecentFileList(const UT_String& section, const UT_String& keyFormat, unsigned maximum, QObject* parent);

    void ReadList();
    void WriteList() const;
    // Moves an entry of the same file to the front, or makes room by
    // dropping the oldest entry.
    void Add(const PL_FileSpec& file);
    void Remove(int index);
    PL_FileSpec GetFileSpec(int index) const;
    int GetFileSpecIndex(const PL_FileSpec& file) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    void ConnectToMenu(QMenu* menu);
    QMenu* GetMenu() const { return m_menu; }

Q_SIGNALS:
    void FileSelected(int index);

public Q_SLOTS:
    void OnActivated(int id);
    void PopulateMenu();
    void MenuDestroyed();

private:
    UT_String KeyOf(unsigned index) const;
    static bool Resolve(const PL_FileSpec::SavableID& id, PL_FileSpec& file);
    void OnTriggered(QAction* action);

    UT_String m_section;
    UT_String m_keyFormat;
    unsigned m_maximum;
    std::vector<PL_FileSpec::SavableID> m_entries;
    QPointer<QMenu> m_menu;
};
