#include "DB_SaveLog.h"

#include "DB_Exception.h"
#include "DB_SaveJournalFile.h"
#include "DB_SaveLogFileOps.h"
#include "PL_FileUtils.h"
#include "UT_CacheablePtrInterface.h"
#include "UT_FormatMessage.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kMaxNumberedCandidates = 10000;

DB_SaveLogFileOps& Ops()
{
    return DB_SaveLogFileOps::Current();
}

// Candidate i of a unique name: F.ext for 0, F.i.ext after.
PL_FileSpec Candidate(const PL_FileSpec& file, const UT_String& extension, int i)
{
    UT_String path = file.GetFilePath();
    if (i > 0)
        path += u'.' + UT_String(std::to_string(i).c_str());
    path += u'.' + extension;
    return PL_FileSpec(path);
}

// Moves `file` aside under the first free name made with `extension`; a name
// taken meanwhile is skipped. 0 or errno, with the name used in `aside`.
int MoveAside(const PL_FileSpec& file, const UT_String& extension, PL_FileSpec& aside)
{
    for (int i = 0; i <= kMaxNumberedCandidates; ++i) {
        const PL_FileSpec candidate = Candidate(file, extension, i);
        if (Ops().Exists(candidate))
            continue;
        const int result = Ops().Rename(file, candidate);
        if (result == EEXIST)
            continue;
        if (result == 0)
            aside = candidate;
        return result;
    }
    return EEXIST;
}

// Where a rename of `from` to the name of `to` puts it: `from`'s folder.
PL_FileSpec RenamedPlace(const PL_FileSpec& from, const PL_FileSpec& to)
{
    PL_FileSpec place = DB_SaveLogFileOps::SiblingOf(from, to);
    return place.IsValid() ? place : to;
}

UT_String WithReason(UT_String text, int error)
{
    if (error > 0)
        text += u" (" + UT_String(std::strerror(error)) + u")";
    return text;
}

using Entry = DB_SaveLog::Entries::Entry;

struct Outcome
{
    int error = 0;
    PL_FileSpec executedSecond;
    bool hasReverse = false;
    Entry reverse {};
};

void SetReverse(Outcome& outcome, DB_SaveLog::Operation op, const PL_FileSpec& first, const PL_FileSpec& second,
    UT_CacheablePtrInterface* object)
{
    outcome.hasReverse = true;
    outcome.reverse = Entry {op, first, second, object, false, false};
}

Outcome Run(const Entry& entry)
{
    using Op = DB_SaveLog::Operation;
    Outcome out;
    switch (entry.m_operation) {
    case DB_SaveLog::kNewFile:
    case DB_SaveLog::kReinstate:
    case DB_SaveLog::kRename:
    case DB_SaveLog::kRestore: {
        // A new file's bytes reached the disk before the commit began.
        out.executedSecond = RenamedPlace(entry.m_first, entry.m_second);
        out.error = Ops().Rename(entry.m_first, entry.m_second);
        const Op reverse = entry.m_operation == DB_SaveLog::kRename
            ? DB_SaveLog::kRename
            : (entry.m_operation == DB_SaveLog::kRestore ? DB_SaveLog::kMoveAside : DB_SaveLog::kWithdraw);
        if (out.error == 0)
            SetReverse(out, reverse, out.executedSecond, entry.m_first, entry.m_object);
        break;
    }
    case DB_SaveLog::kWithdraw:
        // Back under the temporary name it came from when that is free, so
        // a journal file naming it still knows it.
        out.error = entry.m_second.IsValid() ? Ops().Rename(entry.m_first, entry.m_second) : EEXIST;
        if (out.error == 0)
            out.executedSecond = RenamedPlace(entry.m_first, entry.m_second);
        else
            out.error = MoveAside(entry.m_first, UT_String(u"new"), out.executedSecond);
        if (out.error == 0)
            SetReverse(out, DB_SaveLog::kReinstate, out.executedSecond, entry.m_first, entry.m_object);
        break;
    case DB_SaveLog::kMoveAside:
    case DB_SaveLog::kDeleteFile:
    case DB_SaveLog::kDeleteFolder: {
        // Nothing there: nothing to delete, and nothing to put back.
        if (!Ops().Exists(entry.m_first))
            break;
        if (entry.m_planned.IsValid()) {
            out.executedSecond = entry.m_planned;
            out.error = Ops().Rename(entry.m_first, entry.m_planned);
        } else {
            out.error = MoveAside(entry.m_first, UT_String(u"deleted"), out.executedSecond);
        }
        if (out.error == 0) {
            SetReverse(out, DB_SaveLog::kRestore, out.executedSecond, entry.m_first, entry.m_object);
        } else if (entry.m_operation == DB_SaveLog::kDeleteFolder) {
            // The folder stays and the save goes on; undoing must then leave
            // it alone too.
            out.error = 0;
        }
        break;
    }
    case DB_SaveLog::kMoveCachedFile:
        out.executedSecond = entry.m_second;
        // A file already in place was there before the save: it is neither
        // replaced now nor taken away by a roll-back.
        if (Ops().Exists(entry.m_second))
            break;
        if (entry.m_planned.IsValid()) {
            // Copied in full under the planned temporary name, then renamed:
            // the project name never holds half a file.
            out.error = Ops().Copy(entry.m_first, entry.m_planned);
            if (out.error == 0)
                out.error = Ops().Sync(entry.m_planned);
            if (out.error == 0)
                out.error = Ops().Rename(entry.m_planned, entry.m_second);
            if (out.error != 0)
                Ops().Delete(entry.m_planned);
        } else {
            out.error = Ops().Copy(entry.m_first, entry.m_second);
            if (out.error == 0) {
                out.error = Ops().Sync(entry.m_second);
                if (out.error != 0)
                    Ops().Delete(entry.m_second);
            }
        }
        if (out.error == 0)
            SetReverse(out, DB_SaveLog::kDeleteCachedFile, entry.m_second, entry.m_first, entry.m_object);
        break;
    case DB_SaveLog::kDeleteCachedFile:
        out.executedSecond = entry.m_second;
        if (entry.m_planned.IsValid()) {
            // The cache gets a copy; the project's file only moves aside
            // inside its folder until the whole save has succeeded.
            out.error = Ops().Copy(entry.m_first, entry.m_second);
            if (out.error == 0)
                out.error = Ops().Rename(entry.m_first, entry.m_planned);
            if (out.error == 0)
                SetReverse(out, DB_SaveLog::kRestore, entry.m_planned, entry.m_first, entry.m_object);
            break;
        }
        out.error = Ops().Move(entry.m_first, entry.m_second);
        if (out.error == 0)
            SetReverse(out, DB_SaveLog::kMoveCachedFile, entry.m_second, entry.m_first, entry.m_object);
        break;
    default:
        out.error = EINVAL;
        break;
    }
    return out;
}

// The renames of a transaction reach the disk only with their folders, and
// a folder the save created only with its parent's names.
void SyncFoldersOf(const DB_SaveLog::Entries& entries, const PL_FileSpec& root)
{
    std::set<PL_FileSpec> folders;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const PL_FileSpec* file : {&entries[i].m_first, &entries[i].m_second, &entries[i].m_planned})
            DB_SaveLogFileOps::AddFoldersUpTo(*file, root, folders);
    }
    for (const PL_FileSpec& folder : folders) {
        const int error = Ops().Sync(folder);
        if (error != 0 && error != ENOENT)
            qWarning("DB_SaveLog: cannot sync %s: %s", folder.GetUTF8Path().c_str(), std::strerror(error));
    }
}

bool IsTemporary(DB_SaveLog::Operation op)
{
    return op == DB_SaveLog::kNewFile || op == DB_SaveLog::kRestore || op == DB_SaveLog::kReinstate;
}

// The folders that deleting the temporary files of `entries` changes (only
// of those not carried out, when asked).
void AddTemporaryFolders(const DB_SaveLog::Entries& entries, bool onlyNotDone, std::set<PL_FileSpec>& folders)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (IsTemporary(entries[i].m_operation) && !(onlyNotDone && entries[i].m_done))
            DB_SaveLogFileOps::AddFoldersUpTo(entries[i].m_first, PL_FileSpec(), folders);
    }
}

// A deletion reaches the disk only with its folder's names: until then a
// power cut can bring the file back, and once the journal file is gone
// nothing names it any more.
void SyncDeletions(const std::set<PL_FileSpec>& folders)
{
    for (const PL_FileSpec& folder : folders) {
        const int error = Ops().Sync(folder);
        if (error != 0 && error != ENOENT)
            qWarning("DB_SaveLog: cannot sync %s: %s", folder.GetUTF8Path().c_str(), std::strerror(error));
    }
}

} // namespace

PL_FileSpec DB_SaveLog::Entries::Entry::GetUniqueFilename(const PL_FileSpec& file, const UT_String& extension)
{
    for (int i = 0; i <= kMaxNumberedCandidates; ++i) {
        PL_FileSpec candidate = Candidate(file, extension, i);
        if (!Ops().Exists(candidate))
            return candidate;
    }
    return {};
}

void DB_SaveLog::Entries::Append(
    Operation op, const PL_FileSpec& first, const PL_FileSpec& second, UT_CacheablePtrInterface* object)
{
    m_list.push_back(Entry {op, first, second, object, false, false});
}

bool DB_SaveLog::Entries::Holds(Operation op, const PL_FileSpec& file) const
{
    for (const Entry& entry : m_list) {
        if (entry.m_operation == op && entry.m_first == file)
            return true;
    }
    return false;
}

PL_FileSpec DB_SaveLog::Entries::Entry::CreateUniqueFile(
    const PL_FileSpec& file, const UT_String& extension, int& error, const BeforeCreate& beforeCreate)
{
    error = EEXIST;
    for (int i = 0; i <= kMaxNumberedCandidates; ++i) {
        PL_FileSpec candidate = Candidate(file, extension, i);
        if (Ops().Exists(candidate))
            continue;
        if (beforeCreate) {
            error = beforeCreate(candidate);
            if (error != 0)
                break;
        }
        error = Ops().CreateExclusive(candidate);
        if (error == 0)
            return candidate;
        if (error != EEXIST)
            break;
    }
    return {};
}

PL_FileSpec& DB_SaveLog::Entries::AddNewFileEntry(const PL_FileSpec& target, const Entry::BeforeCreate& beforeCreate)
{
    int error = 0;
    const PL_FileSpec temporary = Entry::CreateUniqueFile(target, UT_String(u"new"), error, beforeCreate);
    if (!temporary.IsValid())
        throw DB_Exception(
            WithReason(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), target.GetName(true)), error));
    if (Ops().Exists(target))
        AddDeleteFileEntry(target);
    Append(kNewFile, temporary, target);
    m_list.back().m_madeHere = true;
    return m_list.back().m_first;
}

void DB_SaveLog::Entries::AddRenameFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    if (Ops().Exists(to))
        AddDeleteFileEntry(to);
    Append(kRename, from, to);
}

void DB_SaveLog::Entries::AddDeleteFileEntry(const PL_FileSpec& file)
{
    if (!Holds(kDeleteFile, file))
        Append(kDeleteFile, file, {});
}

void DB_SaveLog::Entries::AddDeleteDirectoryEntry(const PL_FileSpec& folder)
{
    if (!Holds(kDeleteFolder, folder))
        Append(kDeleteFolder, folder, {});
}

void DB_SaveLog::Entries::AddMoveCachedFileEntry(
    const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object)
{
    Append(kMoveCachedFile, from, to, object);
}

void DB_SaveLog::Entries::AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    Append(kDeleteCachedFile, from, to);
}

bool DB_SaveLog::Entries::Execute(Entries& done, UT_String& errorText)
{
    done.clear();
    for (Entry& entry : m_list)
        entry.m_done = false;
    for (const bool cachedDeletions : {true, false}) {
        for (Entry& entry : m_list) {
            if ((entry.m_operation == kDeleteCachedFile) != cachedDeletions)
                continue;
            const Outcome outcome = Run(entry);
            if (outcome.error != 0) {
                errorText = WithReason(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_RENAME").c_str(),
                                           entry.m_first.GetName(true), outcome.executedSecond.GetName(true)),
                    outcome.error);
                return false;
            }
            entry.m_done = true;
            if (outcome.hasReverse)
                done.PushFront(outcome.reverse);
            if (entry.m_object)
                entry.m_object->SetCacheFilePath(
                    outcome.executedSecond.GetFilePath(), entry.m_operation == kDeleteCachedFile);
        }
    }
    return true;
}

void DB_SaveLog::Entries::DeleteTemporaryFile(std::size_t skip)
{
    for (std::size_t i = skip; i < m_list.size(); ++i) {
        if (IsTemporary(m_list[i].m_operation))
            Ops().Delete(m_list[i].m_first);
    }
}

void DB_SaveLog::Entries::DeleteTemporaryFilesNotDone()
{
    for (const Entry& entry : m_list) {
        if (!entry.m_done && IsTemporary(entry.m_operation))
            Ops().Delete(entry.m_first);
    }
}

DB_SaveLog::DB_SaveLog() = default;

DB_SaveLog::~DB_SaveLog()
{
    if (!m_entries.empty() && !Execute())
        qWarning("DB_SaveLog: the save journal failed with nobody to report to: %s", m_errorText.utf8().c_str());
    RemoveJournalFile();
}

void DB_SaveLog::SetJournalFolder(const PL_FileSpec& folder)
{
    if (m_journal && (m_journal->HasFile() || m_journal->GetFolder() == folder))
        return;
    m_journal.reset();
    if (folder.IsValid())
        m_journal = std::make_unique<DB_SaveJournalFile>(folder);
    // Temporary files made before the journal had a folder are named now.
    for (std::size_t i = 0; m_journal && i < m_entries.size(); ++i) {
        if (m_entries[i].m_madeHere && m_journal->AddTemporary(m_entries[i].m_first) != 0)
            qWarning("DB_SaveLog: cannot write the save journal in %s", folder.GetUTF8Path().c_str());
    }
}

PL_FileSpec DB_SaveLog::GetJournalFolder() const
{
    return m_journal && m_journal->IsActive() ? m_journal->GetFolder() : PL_FileSpec();
}

void DB_SaveLog::RemoveJournalFile()
{
    if (m_journal && m_journal->HasFile()) {
        if (const int error = m_journal->Remove())
            qWarning("DB_SaveLog: cannot remove the save journal: %s", std::strerror(error));
    }
}

PL_FileSpec& DB_SaveLog::AddNewFileEntry(const PL_FileSpec& target)
{
    if (!m_journal || !m_journal->IsActive())
        return m_entries.AddNewFileEntry(target);
    // Named in the journal file before it exists: a kill between the two
    // leaves no file that nobody knows about.
    return m_entries.AddNewFileEntry(
        target, [this](const PL_FileSpec& temporary) { return m_journal->AddTemporary(temporary); });
}

void DB_SaveLog::AddRenameFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    m_entries.AddRenameFileEntry(from, to);
}

void DB_SaveLog::AddDeleteFileEntry(const PL_FileSpec& file)
{
    m_entries.AddDeleteFileEntry(file);
}

void DB_SaveLog::AddDeleteDirectoryEntry(const PL_FileSpec& folder)
{
    m_entries.AddDeleteDirectoryEntry(folder);
}

void DB_SaveLog::AddMoveCachedFileEntry(
    const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object)
{
    m_entries.AddMoveCachedFileEntry(from, to, object);
}

void DB_SaveLog::AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to)
{
    m_entries.AddDeleteCachedFileEntry(from, to);
}

bool DB_SaveLog::AccessCheck()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const PL_FileSpec& file = m_entries[i].m_first;
        // The journal's own temporary files were created in their folder
        // moments ago; a missing item asks for no access: nothing moves.
        if (m_entries[i].m_madeHere || !Ops().Exists(file))
            continue;
        if (!CanDeleteFile(file, true, nullptr)) {
            m_errorText = UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), file.GetName(true));
            return false;
        }
    }
    return true;
}

void DB_SaveLog::Discard()
{
    // Nothing was renamed; once marked, a kill while deleting is not
    // mistaken for a commit to undo.
    if (m_journal && m_journal->HasFile())
        m_journal->MarkRolledBack();
    std::set<PL_FileSpec> folders;
    AddTemporaryFolders(m_entries, false, folders);
    m_entries.DeleteTemporaryFile(0);
    SyncDeletions(folders);
    m_entries.clear();
    RemoveJournalFile();
}

void DB_SaveLog::SyncFolders()
{
    SyncFoldersOf(m_entries, GetJournalFolder());
}

namespace {

// The order in which Entries::Execute runs the entries.
std::vector<std::size_t> ExecutionOrder(const DB_SaveLog::Entries& entries)
{
    std::vector<std::size_t> order;
    for (const bool cachedDeletions : {true, false}) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if ((entries[i].m_operation == DB_SaveLog::kDeleteCachedFile) == cachedDeletions)
                order.push_back(i);
        }
    }
    return order;
}

// What exists as the commit goes on, without touching anything.
class Simulation
{
public:
    bool Exists(const PL_FileSpec& item)
    {
        const auto it = m_changed.find(item);
        return it != m_changed.end() ? it->second : Ops().Exists(item);
    }
    void Move(const PL_FileSpec& from, const PL_FileSpec& to)
    {
        m_changed[from] = false;
        m_changed[to] = true;
    }
    PL_FileSpec FreeName(const PL_FileSpec& file, const UT_String& extension)
    {
        for (int i = 0; i <= kMaxNumberedCandidates; ++i) {
            PL_FileSpec candidate = Candidate(file, extension, i);
            if (!Exists(candidate))
                return candidate;
        }
        return {};
    }

private:
    std::map<PL_FileSpec, bool> m_changed;
};

} // namespace

bool DB_SaveLog::Prepare()
{
    using Kind = DB_SaveJournalFile::StepKind;
    DB_SaveJournalFile* journal = m_journal && m_journal->IsActive() ? m_journal.get() : nullptr;
    int error = 0;
    PL_FileSpec failed;
    auto record = [&](Kind kind, const PL_FileSpec& from, const PL_FileSpec& to) {
        if (error == 0 && journal) {
            error = journal->AddStep(kind, from, to);
            failed = from;
        }
    };
    // The plan follows the commit until an entry would fail there: the
    // commit stops at that entry too, and nothing past it moves.
    Simulation sim;
    bool reachable = true;
    for (const std::size_t i : ExecutionOrder(m_entries)) {
        Entry& entry = m_entries.at(i);
        entry.m_planned = PL_FileSpec();
        if (!reachable)
            continue;
        switch (entry.m_operation) {
        case kNewFile:
        case kRename: {
            const PL_FileSpec place = RenamedPlace(entry.m_first, entry.m_second);
            reachable = sim.Exists(entry.m_first) && !sim.Exists(place);
            if (reachable) {
                record(Kind::kRename, entry.m_first, place);
                sim.Move(entry.m_first, place);
            }
            break;
        }
        case kDeleteFile:
        case kDeleteFolder:
        case kDeleteCachedFile:
            if (entry.m_operation == kDeleteCachedFile && entry.m_first == entry.m_second)
                break;
            if (!sim.Exists(entry.m_first)) {
                reachable = entry.m_operation != kDeleteCachedFile;
                break;
            }
            entry.m_planned = sim.FreeName(entry.m_first, UT_String(u"deleted"));
            reachable = entry.m_planned.IsValid();
            if (reachable) {
                record(Kind::kAside, entry.m_first, entry.m_planned);
                sim.Move(entry.m_first, entry.m_planned);
            }
            break;
        case kMoveCachedFile:
            if (sim.Exists(entry.m_second))
                break;
            entry.m_planned = sim.FreeName(entry.m_second, UT_String(u"new"));
            reachable = entry.m_planned.IsValid();
            if (reachable) {
                if (error == 0 && journal) {
                    error = journal->AddTemporary(entry.m_planned);
                    failed = entry.m_planned;
                }
                record(Kind::kRename, entry.m_planned, entry.m_second);
                sim.Move(entry.m_planned, entry.m_second);
            }
            break;
        default:
            reachable = false;
            break;
        }
    }
    // Every new file's bytes reach the disk before anything is renamed, so
    // no name is ever empty or absent for the time of a sync.
    std::set<PL_FileSpec> folders;
    for (std::size_t i = 0; i < m_entries.size() && error == 0; ++i) {
        const Entry& entry = m_entries[i];
        if (entry.m_operation != kNewFile)
            continue;
        failed = entry.m_first;
        error = Ops().Sync(entry.m_first);
        DB_SaveLogFileOps::AddFoldersUpTo(entry.m_first, GetJournalFolder(), folders);
    }
    if (journal && error == 0) {
        for (const PL_FileSpec& folder : folders) {
            failed = folder;
            if ((error = Ops().Sync(folder)) != 0)
                break;
        }
    }
    if (journal && error == 0) {
        failed = journal->GetFolder();
        error = journal->Seal();
    }
    if (error != 0) {
        m_errorText
            = WithReason(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), failed.GetName(true)), error);
        return false;
    }
    return true;
}

bool DB_SaveLog::Execute()
{
    m_errorText.clear();
    if (m_aborted || !AccessCheck() || !Prepare()) {
        Discard();
        return false;
    }
    Entries done;
    bool committed = m_entries.Execute(done, m_errorText);
    if (committed) {
        SyncFolders();
        // The point of no return: from here on a kill is finished forward.
        if (m_journal && m_journal->HasFile()) {
            if (const int error = m_journal->MarkCommitted()) {
                m_errorText = WithReason(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(),
                                             UT_String(DB_SaveJournalFile::kFileName)),
                    error);
                committed = false;
            }
        }
    }
    if (committed) {
        // What the deletions moved aside is now deleted for good.
        std::set<PL_FileSpec> folders;
        AddTemporaryFolders(done, false, folders);
        done.DeleteTemporaryFile(0);
        SyncDeletions(folders);
        m_entries.clear();
        RemoveJournalFile();
        return true;
    }
    Entries undone;
    UT_String rollbackError;
    const bool rolledBack = done.Execute(undone, rollbackError);
    SyncFolders();
    // Whatever follows only deletes; a kill from here on must not undo again.
    if (m_journal && m_journal->HasFile()) {
        if (const int error = m_journal->MarkRolledBack())
            qWarning("DB_SaveLog: cannot mark the save journal rolled back: %s", std::strerror(error));
    }
    // New files withdrawn by the roll-back.
    std::set<PL_FileSpec> folders;
    AddTemporaryFolders(undone, false, folders);
    undone.DeleteTemporaryFile(0);
    if (!rolledBack) {
        // Deletions whose restore was not reached become final: a moved-aside
        // file left in the working folder would go into the next archive.
        AddTemporaryFolders(done, true, folders);
        done.DeleteTemporaryFilesNotDone();
        m_errorText += u'\n' + rollbackError;
        qWarning("DB_SaveLog: roll-back stopped: %s", rollbackError.utf8().c_str());
    }
    AddTemporaryFolders(m_entries, true, folders);
    m_entries.DeleteTemporaryFilesNotDone();
    SyncDeletions(folders);
    m_entries.clear();
    RemoveJournalFile();
    return false;
}
