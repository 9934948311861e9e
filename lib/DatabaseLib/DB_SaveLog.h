#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DB_SaveJournalFile;
class UT_CacheablePtrInterface;

// The journal of a save. A save never overwrites or deletes files directly:
// new files are written under temporary names and recorded with their final
// names; renames, deletions and moves of disk-cache files are recorded
// without being carried out. Execute() then carries them all out as one
// transaction: each step that succeeds yields its reverse, and on the first
// failure the reverses run newest first, so the folder returns to its state
// before the save. Deleted files are only moved aside under unique names
// until everything has succeeded.
//
// The saver reads the outcome from Execute() (see
// CDatabaseManager::ReleaseSaveLog); a journal destroyed with entries left
// still executes them, but nobody can hear its result then.
//
// Given a project folder (SetJournalFolder), the journal also keeps a copy
// of itself there (DB_SaveJournalFile) while it is recorded and executed,
// so that a process killed half-way leaves a folder the next open finishes
// or undoes: temporary files are named before they are made, the renames
// of the commit are planned and synced before the first one, and a synced
// commit record follows the last. Every new file's bytes reach the disk
// before anything is renamed.
class DB_SaveLog
{
public:
    enum Operation : int32_t
    {
        kNewFile = 1,
        kRename = 3,
        kRestore = 4, // only as a reverse
        kMoveAside = 5, // only as a reverse
        kReinstate = 6, // only as a reverse
        kWithdraw = 7, // only as a reverse
        kDeleteFile = 8,
        kDeleteFolder = 9,
        kMoveCachedFile = 10,
        kDeleteCachedFile = 11,
    };

    // The recorded operations in the order they were added. Entries never
    // move once added: a reference to a file held in an entry stays valid
    // while the list lives.
    class Entries
    {
    public:
        struct Entry
        {
            Operation m_operation;
            PL_FileSpec m_first;
            PL_FileSpec m_second;
            // Told the payload's new file place; not owned, may be null.
            UT_CacheablePtrInterface* m_object = nullptr;
            // Carried out by the last execution.
            bool m_done = false;
            // The first file was made by the journal itself (a temporary
            // file), so the right to remove it is known.
            bool m_madeHere = false;
            // Chosen before the commit starts: where a deletion moves its
            // item aside, or the temporary copy a cached file is moved in
            // through. Empty for the entries the plan did not reach.
            PL_FileSpec m_planned {};

            // F.ext, else F.1.ext, F.2.ext ... F.10000.ext: the first name
            // that no item has. Empty when all are taken.
            static PL_FileSpec GetUniqueFilename(const PL_FileSpec& file, const UT_String& extension);
            // As GetUniqueFilename, creating the file empty and exclusively,
            // so a name taken meanwhile is skipped and nobody's file is ever
            // truncated. `beforeCreate` (when given) hears each name before
            // it is made; an errno from it stops. Empty, with the errno in
            // `error`, on failure.
            using BeforeCreate = std::function<int(const PL_FileSpec&)>;
            static PL_FileSpec CreateUniqueFile(
                const PL_FileSpec& file, const UT_String& extension, int& error, const BeforeCreate& beforeCreate = {});
        };

        // Throws DB_Exception when no temporary file can be made.
        PL_FileSpec& AddNewFileEntry(const PL_FileSpec& target, const Entry::BeforeCreate& beforeCreate = {});
        void AddRenameFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);
        void AddDeleteFileEntry(const PL_FileSpec& file);
        void AddDeleteDirectoryEntry(const PL_FileSpec& folder);
        void AddMoveCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object);
        void AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);

        // Runs the entries (deletions of cached files first, then the others
        // in order) and puts the reverse of each success at the front of
        // `done`. Stops at the first failure with its text in `errorText`.
        bool Execute(Entries& done, UT_String& errorText);
        // Deletes the first file of every entry past the first `skip` whose
        // operation is 1, 4 or 6.
        void DeleteTemporaryFile(std::size_t skip);
        // The same for the entries the last execution did not carry out.
        void DeleteTemporaryFilesNotDone();

        std::size_t size() const { return m_list.size(); }
        bool empty() const { return m_list.empty(); }
        const Entry& operator[](std::size_t i) const { return m_list[i]; }
        void clear() { m_list.clear(); }
        Entry& at(std::size_t i) { return m_list[i]; }

    private:
        void Append(Operation op, const PL_FileSpec& first, const PL_FileSpec& second,
            UT_CacheablePtrInterface* object = nullptr);
        void PushFront(const Entry& entry) { m_list.push_front(entry); }
        bool Holds(Operation op, const PL_FileSpec& file) const;

        std::deque<Entry> m_list;
    };

    DB_SaveLog();
    ~DB_SaveLog();
    DB_SaveLog(const DB_SaveLog&) = delete;
    DB_SaveLog& operator=(const DB_SaveLog&) = delete;

    // Records `target` as a new file and returns the temporary file (created
    // empty and exclusively) to write it to. An existing target is recorded
    // for deletion first. Throws DB_Exception when no free temporary name
    // exists or the file cannot be created.
    PL_FileSpec& AddNewFileEntry(const PL_FileSpec& target);
    void AddRenameFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);
    void AddDeleteFileEntry(const PL_FileSpec& file);
    void AddDeleteDirectoryEntry(const PL_FileSpec& folder);
    void AddMoveCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to, UT_CacheablePtrInterface* object);
    void AddDeleteCachedFileEntry(const PL_FileSpec& from, const PL_FileSpec& to);

    // The transaction; true when every operation was carried out. An
    // aborted journal only deletes its temporary files and returns false.
    // The journal is empty afterwards.
    bool Execute();
    // The text of the failure of the last execution; empty after a success.
    const UT_String& GetErrorText() const { return m_errorText; }

    // Set by a writer whose store failed: the journal then discards.
    void SetAborted(bool aborted) { m_aborted = aborted; }
    bool IsAborted() const { return m_aborted; }
    const Entries& GetEntries() const { return m_entries; }

    // The project folder whose journal file this journal keeps; names
    // outside it are carried out but not kept. Changes only while no
    // journal file was written; an empty folder keeps none.
    void SetJournalFolder(const PL_FileSpec& folder);
    PL_FileSpec GetJournalFolder() const;

private:
    bool AccessCheck();
    // Chooses the names the commit will use and writes its renames to the
    // journal file; the new files' bytes and the folders reach the disk.
    bool Prepare();
    void Discard();
    void SyncFolders();
    void RemoveJournalFile();

    Entries m_entries;
    std::unique_ptr<DB_SaveJournalFile> m_journal;
    UT_String m_errorText;
    bool m_aborted = false;
};
