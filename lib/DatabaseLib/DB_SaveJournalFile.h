#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <cstdint>
#include <string>
#include <vector>

// The save journal's copy on disk, kept in the project folder while a save
// commits, so that a save cut short by a crash or a kill is finished or
// undone by the next process that opens the folder.
//
// A save first names every temporary file it makes (before making it), then,
// before its first rename, every rename it will carry out, each with both
// names; these records and the folder are synced before anything moves. When
// every rename is done and the folders are synced, a synced commit record
// marks the point of no return; then the files moved aside are deleted and
// the journal file removed. Recovery (Recover) finishes a committed journal
// forward (deletes what was moved aside and any temporary file left) and
// rolls any other back: each rename whose result is there and whose source
// is not is undone, newest first; then a synced rolled-back record, then the
// temporary files go. Every step of both ways can be cut short and run again.
//
// File layout: the 8 bytes "PLRSJNL" 0x01, then records of a little-endian
// 32-bit payload length, the payload and the CRC-32 of the payload. A
// payload is a kind byte and its fields; names are a 32-bit byte count and
// UTF-8 text, relative to the folder, never absolute, never with an empty,
// "." or ".." component. A record cut short at the end of the file is a write
// that did not finish; any other fault ends what is believed of the file,
// and then nothing is deleted.
class DB_SaveJournalFile
{
public:
    enum class StepKind : uint8_t
    {
        kRename = 1, // a file or folder given another name
        kAside = 2, // moved aside: deleted for good once committed
    };
    struct Step
    {
        StepKind kind;
        UT_String from; // relative names
        UT_String to;
    };
    enum class Ending
    {
        kComplete, // every byte read
        kTorn, // the last record or the header cut short
        kGarbled, // a record that is not one
    };
    struct Contents
    {
        std::vector<UT_String> temporaries;
        std::vector<Step> steps;
        bool committed = false;
        bool rolledBack = false;
        Ending ending = Ending::kComplete;
        // Bytes up to the end of the last record read right; 0 when even
        // the header is not whole.
        std::size_t goodBytes = 0;
    };

    static const char16_t* const kFileName;
    // Bigger journal files are not read.
    static constexpr uint64_t kMaxFileBytes = 64u << 20;

    // Takes charge of `folder`'s journal for this process; writes nothing
    // yet. When another journal of this process already has the folder, this
    // one stays inactive and records nothing.
    explicit DB_SaveJournalFile(const PL_FileSpec& folder);
    ~DB_SaveJournalFile();
    DB_SaveJournalFile(const DB_SaveJournalFile&) = delete;
    DB_SaveJournalFile& operator=(const DB_SaveJournalFile&) = delete;

    bool IsActive() const { return m_active; }
    const PL_FileSpec& GetFolder() const { return m_folder; }
    // True once a record was written and the file not removed since.
    bool HasFile() const { return m_created; }

    // `item`'s name relative to the folder; empty when it is not inside.
    UT_String Relative(const PL_FileSpec& item) const;

    // Each returns 0 or an errno value. The first record creates the file;
    // a journal file left there by a process that died is recovered first.
    int AddTemporary(const PL_FileSpec& file);
    int AddStep(StepKind kind, const PL_FileSpec& from, const PL_FileSpec& to);
    // Syncs the journal file and its folder.
    int Seal();
    int MarkCommitted();
    int MarkRolledBack();
    // Deletes the file and syncs the folder.
    int Remove();

    // Brings `folder` back to a whole project when a save was cut short in
    // it: true when there was nothing to do or the journal was carried out
    // and removed; false, with the failing step in `errorText`, when a step
    // failed (the journal stays for the next attempt). A folder whose journal
    // a live save of this process holds is left alone.
    static bool Recover(const PL_FileSpec& folder, UT_String* errorText = nullptr);
    // A live journal of this process has the folder.
    static bool IsInUse(const PL_FileSpec& folder);
    // Removes what saves moved aside ("*.deleted") and no journal names any
    // more, from `folder` and its sub-folders down to kLeftoverDepth: a power
    // cut can bring back a deletion that had not reached the disk when the
    // journal went, and nothing else would ever remove it. Does nothing
    // while the folder has a journal file or a live save of this process.
    // The number of items removed.
    static std::size_t RemoveUnnamedLeftovers(const PL_FileSpec& folder);
    static constexpr int kLeftoverDepth = 3;

    static Contents Parse(const std::string& bytes);
    // `relative` below `folder`, or empty when the name is not acceptable
    // or a folder on the way is not a real folder (a link could lead out).
    static PL_FileSpec Resolve(const PL_FileSpec& folder, const UT_String& relative);
    static PL_FileSpec JournalFileOf(const PL_FileSpec& folder);

private:
    int Append(const std::string& payload, bool sync);

    PL_FileSpec m_folder;
    PL_FileSpec m_file;
    bool m_active = false;
    bool m_created = false;
};
