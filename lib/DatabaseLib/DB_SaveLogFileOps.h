#pragma once

#include "PL_FilePath.h"

#include <set>
#include <string>

// The file operations of a save, gathered so that tests can make any one of
// them fail. Results: 0 or an errno value. The installed operations are
// process-wide; the default ones act on the file system.
class DB_SaveLogFileOps
{
public:
    virtual ~DB_SaveLogFileOps();

    // Gives `from` the name of `to` inside `from`'s own folder. Never
    // replaces an existing item; a missing `from` is ENOENT.
    virtual int Rename(const PL_FileSpec& from, const PL_FileSpec& to);
    // Moves `from` to `to`, replacing `to` (rename(2)); across file systems
    // a file is copied and the source removed.
    virtual int Move(const PL_FileSpec& from, const PL_FileSpec& to);
    // A checked copy; a partial destination is removed.
    virtual int Copy(const PL_FileSpec& from, const PL_FileSpec& to);
    // Removes a file, a link or a folder tree (never following links); a
    // missing item gives 0.
    virtual int Delete(const PL_FileSpec& item);
    // Creates `file` empty, failing with EEXIST when any item has its name.
    virtual int CreateExclusive(const PL_FileSpec& file);
    // True when an item of that name exists (a dangling link counts).
    virtual bool Exists(const PL_FileSpec& item);
    // Forces a file's bytes, or a folder's names, onto the disk (fsync).
    virtual int Sync(const PL_FileSpec& item);
    // Appends `bytes` to `file`, creating it when missing; never follows a
    // link at the file's own name.
    virtual int Append(const PL_FileSpec& file, const std::string& bytes);

    // Syncs the folder that holds `item`.
    int SyncFolderOf(const PL_FileSpec& item);
    // Puts a finished temporary file in the place of `target` so that a
    // power cut leaves either the old or the new file, never an empty one:
    // the bytes reach the disk before the rename, the rename before return.
    int MoveDurably(const PL_FileSpec& temporary, const PL_FileSpec& target);

    // `from`'s folder with `to`'s name: where Rename puts `from`. Pure text
    // work; empty when either has no name.
    static PL_FileSpec SiblingOf(const PL_FileSpec& from, const PL_FileSpec& to);
    // Adds the folder holding `item` to `folders`, and every folder above it
    // up to and with `root` when `item` lies below `root`.
    static void AddFoldersUpTo(const PL_FileSpec& item, const PL_FileSpec& root, std::set<PL_FileSpec>& folders);

    static DB_SaveLogFileOps& Current();
    // Installs `ops` (not owned; null restores the default); returns the
    // operations installed before.
    static DB_SaveLogFileOps* Install(DB_SaveLogFileOps* ops);
};
