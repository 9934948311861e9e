/*
 * Writes a save's planned file moves as length-and-checksum framed records and, when a journal is
 * found in a folder, reads it back and finishes or undoes those moves. On the writing side the
 * public calls build a payload and pass it to Append, which adds the frame, and the header for the
 * first record. On the reading side Recover runs ReadJournal, Parse and then Recovery::Run, and
 * deletes the journal last, so an interrupted recovery can start over. A process-wide set of
 * folder paths links the two sides: it keeps recovery and the leftover sweep away from a folder
 * whose journal is live here.
 */
#include "DB_SaveJournalFile.h"

#include "DB_Exception.h"
#include "DB_SaveLogFileOps.h"
#include "UT_FormatMessage.h"

#include <QtGlobal>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[8] = {'P', 'L', 'R', 'S', 'J', 'N', 'L', '\x01'};
// Parse takes a longer length for garbage. Real records stay far below it: names are at most 4096
// bytes, so the largest step payload is 2 + 2 * (4 + 4096) = 8202 bytes.
constexpr uint32_t kMaxPayload = 1u << 20;

// These values are the first byte of each payload on disk, so renumbering them would make journals
// already written unreadable or misread.
enum RecordKind : uint8_t
{
    kTemporaryRecord = 1,
    kStepRecord = 2,
    kCommitRecord = 3,
    kRolledBackRecord = 4,
};

// The usual reflected CRC-32, with all bits set at the start and inverted at the end; the text
// "123456789" gives 0xCBF43926. The table is built once, on the first call.
uint32_t Crc32(const std::string& bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes)
        crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Shifting makes the byte order independent of the machine: 0x00000102 is written as 02 01 00 00.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller must have checked that four bytes are left at `pos`. The cast to uint8_t keeps a byte
// of 0x80 or more from being sign-extended over the higher bits.
uint32_t GetU32(const std::string& in, std::size_t pos)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<uint8_t>(in[pos + i])) << (8 * i);
    return v;
}

void PutName(std::string& out, const UT_String& name)
{
    const std::string bytes = name.utf8();
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out += bytes;
}

// A relative name the journal may act on.
bool AcceptableName(const std::string& name)
{
    if (name.empty() || name.size() > 4096 || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The `<=` gives a trailing slash one more round: for "a/", `start` becomes 2, equal to the
    // size, the last part is empty and the name is refused. For "a/b", `start` ends at 4, past the
    // size of 3.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Reads a name field of a payload; false when it does not fit or is refused.
bool GetName(const std::string& payload, std::size_t& pos, UT_String& name)
{
    if (payload.size() - pos < 4)
        return false;
    const uint32_t n = GetU32(payload, pos);
    pos += 4;
    // `pos` is never past the end here, so the subtraction cannot wrap, whereas adding a length
    // taken from the file to `pos` could on a 32-bit size_t.
    if (payload.size() - pos < n)
        return false;
    const std::string bytes = payload.substr(pos, n);
    pos += n;
    if (!AcceptableName(bytes))
        return false;
    name = UT_String(bytes.c_str());
    // Text that does not survive the round trip is not ours.
    return name.utf8() == bytes;
}

bool ParsePayload(const std::string& payload, DB_SaveJournalFile::Contents& contents)
{
    if (payload.empty())
        return false;
    std::size_t pos = 1;
    switch (static_cast<uint8_t>(payload[0])) {
    case kTemporaryRecord: {
        UT_String name;
        if (!GetName(payload, pos, name))
            return false;
        contents.temporaries.push_back(name);
        break;
    }
    case kStepRecord: {
        if (payload.size() < 2)
            return false;
        const uint8_t kind = static_cast<uint8_t>(payload[pos++]);
        if (kind != uint8_t(DB_SaveJournalFile::StepKind::kRename)
            && kind != uint8_t(DB_SaveJournalFile::StepKind::kAside))
            return false;
        DB_SaveJournalFile::Step step {static_cast<DB_SaveJournalFile::StepKind>(kind), {}, {}};
        if (!GetName(payload, pos, step.from) || !GetName(payload, pos, step.to))
            return false;
        contents.steps.push_back(step);
        break;
    }
    case kCommitRecord:
        contents.committed = true;
        break;
    case kRolledBackRecord:
        contents.rolledBack = true;
        break;
    default:
        return false;
    }
    // Bytes left over after the last field make the whole record invalid, so a payload has exactly
    // one accepted length for its fields.
    return pos == payload.size();
}

// Folder paths whose journal an active DB_SaveJournalFile of this process holds. Being a
// function's static, the set exists from its first use, whichever caller comes first.
std::set<UT_String>& FoldersInUse()
{
    static std::set<UT_String> s_folders;
    return s_folders;
}

DB_SaveLogFileOps& Ops()
{
    return DB_SaveLogFileOps::Current();
}

enum class ReadResult
{
    kRead,
    kFailed,
    kOversized,
};

ReadResult ReadJournal(const PL_FileSpec& file, std::string& bytes, int& error)
{
    const std::string path = file.GetUTF8Path();
    // A symbolic link in the journal's place is refused by O_NOFOLLOW, and O_NONBLOCK keeps the
    // open from hanging on a FIFO before the check for a regular file below can reject it.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return ReadResult::kFailed;
    }
    struct stat st;
    ReadResult result = ReadResult::kRead;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        result = ReadResult::kFailed;
    }
    bytes.clear();
    char buffer[65536];
    while (result == ReadResult::kRead) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            result = ReadResult::kFailed;
        }
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Tested after each block, so memory use stays within the limit plus one 64 KiB buffer
        // even if the file grows while it is read. A file of exactly the limit is still accepted.
        if (bytes.size() > DB_SaveJournalFile::kMaxFileBytes)
            result = ReadResult::kOversized;
    }
    close(fd);
    return result;
}

// The message has room for two names; a caller whose failure concerns one item passes it twice.
// The system's reason is added only for a positive error.
UT_String FailureText(const PL_FileSpec& a, const PL_FileSpec& b, int error)
{
    UT_String text = UT_FormatMessage(DB_LoadText("IDS_DB_CANT_RENAME").c_str(), a.GetName(true), b.GetName(true));
    if (error > 0)
        text += u" (" + UT_String(std::strerror(error)) + u")";
    return text;
}

// Carries out a journal found in a folder; see DB_SaveJournalFile.
class Recovery
{
public:
    Recovery(const PL_FileSpec& folder, const DB_SaveJournalFile::Contents& contents)
        : m_folder(folder)
        , m_contents(contents)
    { }

    bool Run()
    {
        const bool believed = m_contents.ending != DB_SaveJournalFile::Ending::kGarbled;
        if (m_contents.committed)
            return Finish();
        // Once a rolled-back record was read, the moves are not undone again: deletions may have
        // begun since, and what exists on disk no longer tells which renames were done.
        if (!m_contents.rolledBack && !Undo())
            return false;
        if (!believed) {
            // What the unreadable part named is unknown: nothing is deleted.
            qWarning("DB_SaveJournalFile: a damaged save journal in %s was undone as far as it could be read",
                m_folder.GetUTF8Path().c_str());
            return SyncFolders();
        }
        if (!m_contents.rolledBack && !Mark())
            return false;
        return CleanUpAfterUndo();
    }

    // Set by Fail, and read by Recover after Run has returned false.
    UT_String m_errorText;

private:
    PL_FileSpec At(const UT_String& name) { return DB_SaveJournalFile::Resolve(m_folder, name); }

    bool Fail(const PL_FileSpec& a, const PL_FileSpec& b, int error)
    {
        m_errorText = FailureText(a, b, error);
        return false;
    }

    bool Delete(const PL_FileSpec& item)
    {
        // At gives an invalid item for a name it will not resolve. That counts as done, so one
        // such name does not block the recovery of the rest.
        if (!item.IsValid())
            return true;
        m_touched.insert(item);
        const int error = Ops().Delete(item);
        return error == 0 || Fail(item, item, error);
    }

    // Forward: the renames are all done; what was moved aside goes.
    bool Finish()
    {
        // Only the `to` side of an aside step is old content. The `to` side of a plain rename is
        // the newly saved item and must stay.
        for (const DB_SaveJournalFile::Step& step : m_contents.steps) {
            if (step.kind == DB_SaveJournalFile::StepKind::kAside && !Delete(At(step.to)))
                return false;
        }
        for (const UT_String& name : m_contents.temporaries) {
            if (!Delete(At(name)))
                return false;
        }
        return SyncFolders();
    }

    // Back: every rename whose result is there and whose source is not.
    bool Undo()
    {
        // Newest first matters when a file is replaced by "F to F.deleted, F.new to F". Going
        // back, F returns to F.new, which frees the name, and then F.deleted returns to F. In the
        // forward order F would still exist at the first step, which would be skipped, and the old
        // content would stay aside.
        for (auto it = m_contents.steps.rbegin(); it != m_contents.steps.rend(); ++it) {
            const PL_FileSpec from = At(it->from), to = At(it->to);
            if (!from.IsValid() || !to.IsValid())
                continue;
            // Makes a repeated or partial undo harmless. If the save stopped after moving F to
            // F.deleted, the later step F.new to F has no F and is skipped, while the first finds
            // F.deleted without F and is undone.
            if (!Ops().Exists(to) || Ops().Exists(from))
                continue;
            m_touched.insert(from);
            if (const int error = Ops().Rename(to, from))
                return Fail(to, from, error);
        }
        // The undone names must be on disk before Mark records the roll-back, because a later run
        // that reads that record skips Undo.
        return SyncFolders();
    }

    bool Mark()
    {
        std::string payload(1, char(kRolledBackRecord));
        std::string record;
        PutU32(record, static_cast<uint32_t>(payload.size()));
        record += payload;
        PutU32(record, Crc32(payload));
        const PL_FileSpec file = DB_SaveJournalFile::JournalFileOf(m_folder);
        // A record cut short at the end is cut off first: one appended
        // after it could not be read.
        if (m_contents.goodBytes < sizeof kMagic)
            record.insert(0, kMagic, sizeof kMagic);
        // `goodBytes` is the end of the last whole record, or 0 without a whole header. A file of
        // 8 header bytes, a 20-byte record and 5 stray bytes is cut to 28; one holding 3 header
        // bytes is cut to 0 and gets a new header with the record.
        if (m_contents.ending == DB_SaveJournalFile::Ending::kTorn
            && truncate(file.GetUTF8Path().c_str(), off_t(m_contents.goodBytes)) != 0)
            return Fail(file, file, errno);
        // The record has to be on disk before CleanUpAfterUndo deletes anything, or a power cut
        // could leave deletions without the mark that explains them.
        int error = Ops().Append(file, record);
        if (error == 0)
            error = Ops().Sync(file);
        return error == 0 || Fail(file, file, error);
    }

    // The temporary files go; a file moved aside goes only where its own
    // name is back in place (a roll-back that had stopped made it final).
    bool CleanUpAfterUndo()
    {
        for (const UT_String& name : m_contents.temporaries) {
            if (!Delete(At(name)))
                return false;
        }
        for (const DB_SaveJournalFile::Step& step : m_contents.steps) {
            if (step.kind != DB_SaveJournalFile::StepKind::kAside)
                continue;
            const PL_FileSpec from = At(step.from), to = At(step.to);
            // While `from` is missing, the file moved aside may be the only copy of the old
            // content, so it is kept.
            if (from.IsValid() && to.IsValid() && Ops().Exists(from) && Ops().Exists(to) && !Delete(to))
                return false;
        }
        return SyncFolders();
    }

    bool SyncFolders()
    {
        // A set, so a folder shared by many items is synced once. `m_touched` is emptied here, and
        // each phase then syncs only what it changed itself.
        std::set<PL_FileSpec> folders;
        for (const PL_FileSpec& item : m_touched)
            DB_SaveLogFileOps::AddFoldersUpTo(item, m_folder, folders);
        m_touched.clear();
        for (const PL_FileSpec& folder : folders) {
            const int error = Ops().Sync(folder);
            // A folder that is gone has nothing left to sync.
            if (error != 0 && error != ENOENT)
                return Fail(folder, folder, error);
        }
        return true;
    }

    PL_FileSpec m_folder;
    // Held by reference: the contents must outlive this object, as they do in Recover, where both
    // are locals of the same call.
    const DB_SaveJournalFile::Contents& m_contents;
    std::set<PL_FileSpec> m_touched;
};

} // namespace

const char16_t* const DB_SaveJournalFile::kFileName = u".pellar-save-journal";

namespace {

// A limit for the whole walk, not for each folder: `visits` is passed by reference, and once it is
// exceeded every level of the recursion returns.
constexpr std::size_t kMaxLeftoverVisits = 100000;

bool IsMovedAsideName(const std::string& name)
{
    static constexpr std::string_view kSuffix = ".deleted";
    // The name must be longer than the suffix, so a bare ".deleted" is left alone. Numbered names
    // such as "F.1.deleted" match too, since the number comes before the suffix.
    return name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Names of a folder, "." and ".." left out; false when it cannot be read.
bool FolderNames(const std::string& path, std::vector<std::string>& names)
{
    // All names are collected before the caller deletes anything, so the folder is not changed
    // while it is being read.
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

void RemoveLeftoversIn(
    const PL_FileSpec& folder, int depth, std::size_t& visits, std::size_t& removed, std::set<PL_FileSpec>& changed)
{
    std::vector<std::string> names;
    if (!FolderNames(folder.GetUTF8Path(), names))
        return;
    UT_String prefix = folder.GetFilePath();
    if (prefix.back() != u'/')
        prefix += u'/';
    for (const std::string& name : names) {
        if (++visits > kMaxLeftoverVisits)
            return;
        const UT_String text(name.c_str());
        // A name that does not survive the round trip is not one a save made.
        if (text.utf8() != name)
            continue;
        const PL_FileSpec item(prefix + text);
        struct stat st;
        // lstat looks at a link itself, so a link to a folder does not count as a folder below and
        // the walk does not follow it out of the project.
        if (lstat(item.GetUTF8Path().c_str(), &st) != 0)
            continue;
        if (IsMovedAsideName(name)) {
            if (Ops().Delete(item) == 0) {
                ++removed;
                changed.insert(folder);
            } else {
                qWarning("DB_SaveJournalFile: cannot remove the leftover %s", item.GetUTF8Path().c_str());
            }
        } else if (S_ISDIR(st.st_mode) && depth < DB_SaveJournalFile::kLeftoverDepth) {
            // The starting folder has depth 0 and the limit is 3: "a/b/c/x.deleted" is still
            // found, but a folder "a/b/c/d" is not entered.
            RemoveLeftoversIn(item, depth + 1, visits, removed, changed);
        }
    }
}

} // namespace

std::size_t DB_SaveJournalFile::RemoveUnnamedLeftovers(const PL_FileSpec& folder)
{
    // The order counts: an empty path is refused before JournalFileOf and the walk look at its
    // last character. An existing journal may still need the moved-aside files to undo a save, so
    // nothing is swept before it is recovered.
    if (!folder.IsValid() || folder.GetFilePath().empty() || IsInUse(folder) || Ops().Exists(JournalFileOf(folder)))
        return 0;
    std::size_t visits = 0, removed = 0;
    std::set<PL_FileSpec> changed;
    RemoveLeftoversIn(folder, 0, visits, removed, changed);
    for (const PL_FileSpec& item : changed) {
        const int error = Ops().Sync(item);
        if (error != 0 && error != ENOENT)
            qWarning("DB_SaveJournalFile: cannot sync %s: %s", item.GetUTF8Path().c_str(), std::strerror(error));
    }
    return removed;
}

DB_SaveJournalFile::DB_SaveJournalFile(const PL_FileSpec& folder)
    : m_folder(folder)
    , m_file(JournalFileOf(folder))
{
    if (!folder.IsValid() || !m_file.IsValid())
        return;
    // `second` is false when the folder was already in the set, which leaves this object inactive.
    m_active = FoldersInUse().insert(folder.GetFilePath()).second;
}

DB_SaveJournalFile::~DB_SaveJournalFile()
{
    // Only the holder gives the folder up; an inactive object erasing the entry would release
    // another one's claim. The journal file itself is not deleted here, so one not yet removed
    // stays for Recover.
    if (m_active)
        FoldersInUse().erase(m_folder.GetFilePath());
}

PL_FileSpec DB_SaveJournalFile::JournalFileOf(const PL_FileSpec& folder)
{
    if (!folder.IsValid())
        return {};
    UT_String path = folder.GetFilePath();
    if (path.back() != u'/')
        path += u'/';
    return PL_FileSpec(path + UT_String(kFileName));
}

bool DB_SaveJournalFile::IsInUse(const PL_FileSpec& folder)
{
    return FoldersInUse().count(folder.GetFilePath()) != 0;
}

UT_String DB_SaveJournalFile::Relative(const PL_FileSpec& item) const
{
    UT_String root = m_folder.GetFilePath();
    if (root.empty())
        return {};
    if (root.back() != u'/')
        root += u'/';
    const UT_String& path = item.GetFilePath();
    // The root ends in a slash, so with "/p/a/" the item "/p/a/x/F" gives "x/F" while "/p/ab/F"
    // does not match. The size test refuses the folder itself.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return {};
    UT_String relative(path, root.size(), UT_String::npos);
    const std::string bytes = relative.utf8();
    // The same tests as GetName applies on reading, so a name that recovery would refuse is not
    // written.
    if (!AcceptableName(bytes) || UT_String(bytes.c_str()) != relative)
        return {};
    return relative;
}

PL_FileSpec DB_SaveJournalFile::Resolve(const PL_FileSpec& folder, const UT_String& relative)
{
    const std::string bytes = relative.utf8();
    if (!folder.IsValid() || !AcceptableName(bytes))
        return {};
    std::string path = folder.GetUTF8Path();
    if (path.empty())
        return {};
    // Every folder on the way must be a real folder: a link there could
    // lead out of the project.
    for (std::size_t slash = bytes.find('/'); slash != std::string::npos; slash = bytes.find('/', slash + 1)) {
        // For "a/b/F" this checks "a" and then "a/b"; the last component is not checked. A
        // component that lstat cannot find ends the loop and the name is still returned, so
        // callers must test whether the item exists.
        const std::string step = path + '/' + bytes.substr(0, slash);
        struct stat st;
        if (lstat(step.c_str(), &st) != 0)
            break;
        if (!S_ISDIR(st.st_mode))
            return {};
    }
    UT_String full = folder.GetFilePath();
    if (full.back() != u'/')
        full += u'/';
    return PL_FileSpec(full + relative);
}

DB_SaveJournalFile::Contents DB_SaveJournalFile::Parse(const std::string& bytes)
{
    Contents contents;
    if (bytes.size() < sizeof kMagic) {
        // An empty file or a correct beginning of the header counts as torn, as when the first
        // write was cut short; any other short content is garbled.
        contents.ending = std::memcmp(bytes.data(), kMagic, bytes.size()) == 0 ? Ending::kTorn : Ending::kGarbled;
        return contents;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        contents.ending = Ending::kGarbled;
        return contents;
    }
    std::size_t pos = sizeof kMagic;
    contents.goodBytes = pos;
    while (pos < bytes.size()) {
        const std::size_t left = bytes.size() - pos;
        if (left < 4) {
            contents.ending = Ending::kTorn;
            break;
        }
        const uint32_t length = GetU32(bytes, pos);
        // Tested before the fit below: a nonsense length would otherwise look like a long record
        // cut short and pass for a torn ending.
        if (length == 0 || length > kMaxPayload) {
            contents.ending = Ending::kGarbled;
            break;
        }
        // The 8 is the length field plus the CRC. A commit record, with a payload of 1, takes 9
        // bytes, so 8 bytes left at that point mean torn.
        if (left < 8 + uint64_t(length)) {
            contents.ending = Ending::kTorn;
            break;
        }
        const std::string payload = bytes.substr(pos + 4, length);
        // The checksum is compared first, so ParsePayload only sees payloads that arrived intact.
        // Records read before a bad one stay in `contents`.
        if (GetU32(bytes, pos + 4 + length) != Crc32(payload) || !ParsePayload(payload, contents)) {
            contents.ending = Ending::kGarbled;
            break;
        }
        pos += 8 + length;
        contents.goodBytes = pos;
    }
    return contents;
}

int DB_SaveJournalFile::Append(const std::string& payload, bool sync)
{
    // An inactive journal reports success, so the save goes on without a record.
    if (!m_active)
        return 0;
    std::string record;
    if (!m_created) {
        // A journal left by a process that died is carried out first.
        UT_String why;
        if (Ops().Exists(m_file)) {
            // Recover returns at once for a folder in use, so the claim is lifted for the call and
            // taken back whether or not it succeeds. Otherwise the new records would be appended
            // to the old journal.
            FoldersInUse().erase(m_folder.GetFilePath());
            const bool recovered = Recover(m_folder, &why);
            FoldersInUse().insert(m_folder.GetFilePath());
            if (!recovered)
                return EBUSY;
        }
        record.assign(kMagic, sizeof kMagic);
    }
    PutU32(record, static_cast<uint32_t>(payload.size()));
    record += payload;
    PutU32(record, Crc32(payload));
    // `m_created` follows the append, not the sync: even when the sync fails the file is there,
    // and Remove must still delete it.
    int error = Ops().Append(m_file, record);
    if (error == 0)
        m_created = true;
    if (error == 0 && sync)
        error = Ops().Sync(m_file);
    return error;
}

int DB_SaveJournalFile::AddTemporary(const PL_FileSpec& file)
{
    const UT_String name = Relative(file);
    // A file outside the folder is not recorded and is not an error, since a journal name has to
    // be relative to the folder.
    if (name.empty())
        return 0;
    std::string payload(1, char(kTemporaryRecord));
    PutName(payload, name);
    return Append(payload, false);
}

int DB_SaveJournalFile::AddStep(StepKind kind, const PL_FileSpec& from, const PL_FileSpec& to)
{
    const UT_String a = Relative(from), b = Relative(to);
    if (a.empty() || b.empty())
        return 0;
    // A rename of "a.new" to "a" gives a payload of 2 + (4 + 5) + (4 + 1) = 16 bytes, and a record
    // of 24 with its length and CRC.
    std::string payload(1, char(kStepRecord));
    payload.push_back(static_cast<char>(kind));
    PutName(payload, a);
    PutName(payload, b);
    return Append(payload, false);
}

int DB_SaveJournalFile::Seal()
{
    if (!m_created)
        return 0;
    if (const int error = Ops().Sync(m_file))
        return error;
    // Syncing a file does not by itself make its name in the folder durable; without this a power
    // cut could lose the whole journal.
    return Ops().Sync(m_folder);
}

int DB_SaveJournalFile::MarkCommitted()
{
    return m_created ? Append(std::string(1, char(kCommitRecord)), true) : 0;
}

int DB_SaveJournalFile::MarkRolledBack()
{
    return m_created ? Append(std::string(1, char(kRolledBackRecord)), true) : 0;
}

int DB_SaveJournalFile::Remove()
{
    if (!m_created)
        return 0;
    // On failure `m_created` stays true and Remove can be called again. After success the next
    // record starts a new file with its own header.
    if (const int error = Ops().Delete(m_file))
        return error;
    m_created = false;
    return Ops().Sync(m_folder);
}

bool DB_SaveJournalFile::Recover(const PL_FileSpec& folder, UT_String* errorText)
{
    const PL_FileSpec file = JournalFileOf(folder);
    if (!file.IsValid() || IsInUse(folder) || !Ops().Exists(file))
        return true;
    std::string bytes;
    int readError = 0;
    const ReadResult read = ReadJournal(file, bytes, readError);
    if (read == ReadResult::kFailed) {
        if (errorText)
            *errorText = FailureText(file, file, readError);
        return false;
    }
    Contents contents;
    if (read == ReadResult::kOversized)
        contents.ending = Ending::kGarbled;
    else
        contents = Parse(bytes);
    Recovery recovery(folder, contents);
    if (!recovery.Run()) {
        if (errorText)
            *errorText = recovery.m_errorText;
        return false;
    }
    // Deleted only after Run has synced its changes. A stop before this point leaves the journal,
    // and the next call goes through it again.
    int error = Ops().Delete(file);
    if (error == 0)
        error = Ops().Sync(folder);
    if (error != 0) {
        if (errorText)
            *errorText = FailureText(file, file, error);
        return false;
    }
    return true;
}
