/*
 * Keeps a bounded list of projects as savable IDs and offers it through a menu. ReadList and
 * WriteList move the list between memory and numbered preference keys; the other methods change
 * memory only, so a change is kept only once WriteList has run. Opening the menu drops entries
 * that no longer resolve and builds new items, each carrying its index. A click takes that index
 * through OnTriggered to OnActivated, which either emits FileSelected or empties the list.
 */
#include "KVO_RecentFileList.h"

#include "PR_Preferences.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <QAction>
#include <QMenu>

#include <map>

namespace {

// What a user knows a project by: its name (a project kept as a ".pld"
// folder is named after the folder, not the file inside it) and the folder
// it sits in.
struct ProjectPlace
{
    UT_String name;
    PL_FileSpec folder;
};

// With the extension "pld", a file in /work/Film.pld gets the name of that folder and the place
// /work, while a file directly in /work gets its own name and the place /work. An empty extension
// turns the folder rule off.
ProjectPlace PlaceOf(const PL_FileSpec& file)
{
    const UT_Config* config = UT_Config::Instance();
    const UT_String folderExtension
        = config ? config->GetConfig(UT_ConfigKey::kProjectFolderExtension) : UT_String(u"pld");
    PL_FileSpec folder = file;
    folder.Up();
    if (!folderExtension.empty() && folder.HasExtension(folderExtension)) {
        PL_FileSpec outer = folder;
        outer.Up();
        return {folder.GetName(false), outer};
    }
    return {file.GetName(false), folder};
}

// Each entry's menu text: the project's name, and where two projects share
// a name, the folder's name beside it (its whole path when the folders'
// names are alike too).
std::vector<QString> MenuTexts(const std::vector<PL_FileSpec>& files)
{
    // Counting needs a pass of its own, since an entry's text depends on later entries too. Two
    // projects "Film" in /x/A and /x/B are told apart by "A" and "B"; in /x/A and /y/A both show
    // their full path.
    std::vector<ProjectPlace> places;
    std::map<UT_String, int> names;
    std::map<std::pair<UT_String, UT_String>, int> folderNames;
    for (const PL_FileSpec& file : files) {
        places.push_back(PlaceOf(file));
        ++names[places.back().name];
        ++folderNames[{places.back().name, places.back().folder.GetName(true)}];
    }
    const UT_String format = UT_LoadString(UT_String(u"IDS_RECENT_ENTRY_IN_FOLDER"));
    std::vector<QString> texts;
    for (const ProjectPlace& place : places) {
        if (names[place.name] < 2) {
            texts.push_back(place.name.ToQString());
            continue;
        }
        const UT_String folderName = place.folder.GetName(true);
        const UT_String where = folderNames[{place.name, folderName}] < 2 ? folderName : place.folder.GetFilePath();
        texts.push_back(UT_FormatMessage(format, place.name, where).ToQString());
    }
    return texts;
}

} // namespace

KVO_RecentFileList::KVO_RecentFileList(
    const UT_String& section, const UT_String& keyFormat, unsigned maximum, QObject* parent)
    : QObject(parent)
    , m_section(section)
    , m_keyFormat(keyFormat)
    , m_maximum(maximum)
{
    setObjectName(QStringLiteral("Recent File List"));
    m_entries.reserve(maximum);
}

// "File%d" and index 2 give "File2". Without the "%d" all entries would share one key.
UT_String KVO_RecentFileList::KeyOf(unsigned index) const
{
    QString key = m_keyFormat.ToQString();
    key.replace(QLatin1String("%d"), QString::number(index));
    return UT_String(key);
}

// Converting the ID is not enough: the path must also name a file or a folder.
bool KVO_RecentFileList::Resolve(const PL_FileSpec::SavableID& id, PL_FileSpec& file)
{
    return file.IFileSpec(id, nullptr) == 0 && (file.IsFile() || file.IsFolder());
}

void KVO_RecentFileList::ReadList()
{
    m_entries.clear();
    const PR_Preferences& preferences = PR_Preferences::GetInstance();
    // Every key is tried, and one that is unset or invalid is skipped: with only keys 0 and 2
    // filled, the list gets two entries, at 0 and 1.
    for (unsigned i = 0; i < m_maximum; ++i) {
        const PL_FileSpec file = preferences.LoadUserPathPref(m_section, KeyOf(i), PL_FileSpec());
        PL_FileSpec::SavableID id;
        if (file.IsValid() && file.GetSavableID(id, nullptr) == 0)
            m_entries.push_back(id);
    }
}

void KVO_RecentFileList::WriteList() const
{
    PR_Preferences& preferences = PR_Preferences::GetInstance();
    // All keys go first, or a list that has become shorter would leave old paths under the higher
    // ones.
    for (unsigned i = 0; i < m_maximum; ++i)
        preferences.DeleteUserPref(m_section, KeyOf(i));
    unsigned key = 0;
    for (const PL_FileSpec::SavableID& id : m_entries) {
        PL_FileSpec file;
        // The key number advances only for an entry that converts, so the stored keys have no
        // gaps.
        if (file.IFileSpec(id, nullptr) == 0)
            preferences.StoreUserPathPref(m_section, KeyOf(key++), file);
    }
}

void KVO_RecentFileList::Add(const PL_FileSpec& file)
{
    // Only a file new to the list pushes out the oldest entry. With a maximum of 3 and the entries
    // A, B, C, adding B gives B, A, C and adding D gives D, A, B.
    const int existing = GetFileSpecIndex(file);
    if (existing >= 0)
        m_entries.erase(m_entries.begin() + existing);
    else if (!m_entries.empty() && m_entries.size() >= m_maximum)
        m_entries.pop_back();
    PL_FileSpec::SavableID id;
    if (m_maximum > 0 && file.GetSavableID(id, nullptr) == 0)
        m_entries.insert(m_entries.begin(), id);
}

void KVO_RecentFileList::Remove(int index)
{
    if (index >= 0 && index < GetCount())
        m_entries.erase(m_entries.begin() + index);
}

PL_FileSpec KVO_RecentFileList::GetFileSpec(int index) const
{
    PL_FileSpec file;
    if (index >= 0 && index < GetCount())
        file.IFileSpec(m_entries[static_cast<size_t>(index)], nullptr);
    return file;
}

// Compares file specs made from the IDs, not the IDs themselves; -1 means no entry matches.
int KVO_RecentFileList::GetFileSpecIndex(const PL_FileSpec& file) const
{
    for (int i = 0; i < GetCount(); ++i) {
        PL_FileSpec entry;
        if (entry.IFileSpec(m_entries[static_cast<size_t>(i)], nullptr) == 0 && entry == file)
            return i;
    }
    return -1;
}

void KVO_RecentFileList::ConnectToMenu(QMenu* menu)
{
    // The former menu must let go of this list, or opening it would still trigger a rebuild.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (!menu)
        return;
    connect(menu, &QObject::destroyed, this, &KVO_RecentFileList::MenuDestroyed);
    connect(menu, &QMenu::aboutToShow, this, &KVO_RecentFileList::PopulateMenu);
    connect(menu, &QMenu::triggered, this, &KVO_RecentFileList::OnTriggered);
}

void KVO_RecentFileList::MenuDestroyed()
{
    m_menu = nullptr;
}

void KVO_RecentFileList::PopulateMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    const bool hadEntries = !m_entries.empty();
    // Dropped before the items are made, so that the files, the texts and the indices stored in
    // the items all count the same entries.
    std::erase_if(m_entries, [](const PL_FileSpec::SavableID& id) {
        PL_FileSpec file;
        return !Resolve(id, file);
    });
    std::vector<PL_FileSpec> files;
    for (int i = 0; i < GetCount(); ++i)
        files.push_back(GetFileSpec(i));
    const std::vector<QString> texts = MenuTexts(files);
    for (int i = 0; i < GetCount(); ++i) {
        // A "&" of a name is shown, not taken for a mnemonic.
        QString text = texts[static_cast<size_t>(i)];
        QAction* item = m_menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(i);
    }
    if (hadEntries)
        m_menu->addSeparator();
    // Carries the first index no entry has: with 3 entries the files hold 0 to 2 and this item
    // holds 3.
    QAction* clear = m_menu->addAction(UT_LoadString(UT_String(u"IDS_RECENT_CLEARMENU")).ToQString());
    clear->setData(GetCount());
    clear->setEnabled(GetCount() != 0);
}

void KVO_RecentFileList::OnTriggered(QAction* action)
{
    // A null action or one without a number in its data is ignored. Without the flag, a failed
    // conversion would read 0 and select the first entry.
    bool ok = false;
    const int id = action ? action->data().toInt(&ok) : -1;
    if (ok)
        OnActivated(id);
}

// An index outside the list clears it, a negative one included, so -1 must not be passed to mean
// "none".
void KVO_RecentFileList::OnActivated(int id)
{
    if (id >= 0 && id < GetCount())
        Q_EMIT FileSelected(id);
    else
        m_entries.clear();
}
