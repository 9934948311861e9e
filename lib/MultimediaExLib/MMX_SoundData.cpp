/*
 * Holds a sound's bytes and its waveform overview, loads both lazily from the project folder and
 * writes them back through the save journal. A sound is either opened by name, with its bytes read
 * at the first request, or imported, with its bytes in memory until DoSave ties it to a folder. A
 * failed read sets a flag that stops further attempts. The bytes are handed to decoders by shared
 * pointer, so code that changes them must first make sure that nobody else holds them. The
 * overview is parsed from a binary or a text cache file but written only as binary.
 */
#include "MMX_SoundData.h"

#include "CDatabaseManager.h"
#include "DB_Exception.h"
#include "DB_SaveLog.h"
#include "QT_Init.h"
#include "SmPtr.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// The first four bytes of a cache file select the parser in ReadWaveForm; WriteWaveForm writes
// only the binary tag.
constexpr char kBinaryTag[4] = {'B', 'I', 'N', 'W'};
constexpr char kTextTag[4] = {'T', 'X', 'T', 'W'};
// Longest text a cache entry may take in the text form: two integers in
// any notation with their separators.
constexpr uint64_t kMaxTextBytesPerEntry = 64;

// Reads the rest of the file; false when it holds more than `limit` bytes.
bool ReadRest(FILE* file, uint64_t limit, std::string& out)
{
    char chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        // A count of zero means end of file or a read error, and ferror tells them apart.
        if (n == 0)
            return !std::ferror(file);
        // Tested before appending, so the text never grows past the limit however long the file
        // is.
        if (out.size() + n > limit)
            return false;
        out.append(chunk, n);
    }
}

// One integer of C's "%i" notation (decimal, octal with a leading 0,
// hexadecimal with 0x); only its low 8 bits matter, so the value wraps.
bool ParseInteger(const std::string& text, std::size_t& pos, uint64_t& value)
{
    // Works on a copy of the position, so a failed parse leaves pos where it was.
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    unsigned base = 10;
    if (p < text.size() && text[p] == '0') {
        base = 8;
        // The prefix counts only when a hex digit follows: "0x1F" gives 31, while "0x" alone gives
        // 0 and leaves the "x" unread. The leading 0 of an octal number is not skipped, so a plain
        // "0" still has a digit.
        if (p + 2 < text.size() && (text[p + 1] == 'x' || text[p + 1] == 'X')
            && std::isxdigit(static_cast<unsigned char>(text[p + 2]))) {
            base = 16;
            p += 2;
        }
    }
    value = 0;
    const std::size_t start = p;
    for (; p < text.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (p == start)
        return false;
    // Unsigned negation wraps by definition: "-1" becomes all ones, whose low 8 bits give -1 again
    // as an int8_t.
    if (negative)
        value = 0 - value;
    pos = p;
    return true;
}

void SkipSpace(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
}

// Space between numbers may be missing where a sign separates them: "12-5" is the entry (12, -5).
// An odd count of numbers fails at the end of the text, and text of white space alone gives an
// empty overview, not null. The caller owns the result.
MMX_SoundData::WaveForm* ParseText(const std::string& text, uint64_t maxEntries)
{
    auto waveForm = std::make_unique<MMX_SoundData::WaveForm>();
    std::size_t pos = 0;
    for (SkipSpace(text, pos); pos < text.size(); SkipSpace(text, pos)) {
        uint64_t first = 0;
        uint64_t second = 0;
        if (!ParseInteger(text, pos, first))
            return nullptr;
        SkipSpace(text, pos);
        if (!ParseInteger(text, pos, second) || waveForm->size() >= maxEntries)
            return nullptr;
        waveForm->emplace_back(static_cast<int8_t>(first & 0xFF), static_cast<int8_t>(second & 0xFF));
    }
    return waveForm.release();
}

[[noreturn]] void ThrowCannotWrite(const PL_FileSpec& file)
{
    // The save must not go on as if the sound were there: the journal
    // discards every entry and the folder keeps its state before the save.
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    // The mark must be set before the journal is released, because releasing it may commit.
    journal->SetAborted(true);
    CDatabaseManager::ReleaseSaveLog(journal);
    throw DB_Exception(
        UT_FormatMessage(UT_LoadString(UT_String(u"IDS_MMX_CANT_SAVE_SOUND"), "MMX_Strings"), file.GetName(true)));
}

// Writes `write` into `file` through a C stream, checking the open, every
// write and the close; a failed file is removed and the save aborted.
template <class Writer> void WriteChecked(const PL_FileSpec& file, Writer&& write)
{
    FILE* stream = file.get_fs("wb");
    if (!stream)
        ThrowCannotWrite(file);
    const bool written = write(stream);
    // The stream is closed even after a failed write. The result counts because buffered bytes may
    // reach the disk, and fail, only here.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed) {
        file.Delete();
        ThrowCannotWrite(file);
    }
}

} // namespace

MMX_SoundData::MMX_SoundData() = default;

MMX_SoundData::~MMX_SoundData()
{
    // Passing an empty path applies the deletion rule of SetScratchFile to the last scratch file.
    SetScratchFile(PL_FileSpec());
}

// Records only where the sound lies. A missing file is noticed at the first request for the bytes,
// not here.
bool MMX_SoundData::OpenFile_priv(const UT_String& name, const PL_FileSpec& folder)
{
    m_openedFromFile = true;
    m_name = name;
    m_folder = folder;
    return true;
}

bool MMX_SoundData::ImportFile_priv(const PL_FileSpec& file, const UT_String& name)
{
    if (QT_Init::InitQTML() != 0)
        return false;
    // Keeps GetSoundDataHandle from looking for the sound in a project folder that does not hold
    // it yet; DoSave sets the flag again.
    m_openedFromFile = false;
    if (!ReadFile(file))
        return false;
    m_name = name;
    return true;
}

bool MMX_SoundData::ImportFile_priv(const unsigned char* bytes, uint32_t length, const UT_String& name)
{
    if (QT_Init::InitQTML() != 0)
        return false;
    m_openedFromFile = false;
    m_bytes = std::make_shared<std::vector<uint8_t>>(bytes, bytes + length);
    m_readFailed = false;
    m_name = name;
    // An overview already in memory belongs to the former bytes.
    m_waveForm.reset();
    return true;
}

bool MMX_SoundData::ReadFile(const PL_FileSpec& file)
{
    // The flag outlasts this call, so later requests do not touch the disk again until AddData or
    // an import from memory clears it.
    if (m_readFailed)
        return false;
    const uint64_t length = file.GetFileLength();
    if (length == 0 || length > kMaxSoundBytes) {
        m_readFailed = true;
        return false;
    }
    FILE* stream = file.get_fs("rb");
    if (!stream) {
        m_readFailed = true;
        return false;
    }
    // Filled apart from m_bytes, so a short read keeps the former bytes, and decoders sharing
    // those are not disturbed.
    auto bytes = std::make_unique<std::vector<uint8_t>>(static_cast<std::size_t>(length));
    const std::size_t read = std::fread(bytes->data(), 1, bytes->size(), stream);
    std::fclose(stream);
    if (read != bytes->size()) {
        m_readFailed = true;
        return false;
    }
    m_bytes = std::move(bytes);
    m_readFailed = false;
    return true;
}

const std::vector<uint8_t>* MMX_SoundData::GetSoundDataHandle(uint32_t& size)
{
    if (!m_bytes && m_openedFromFile && !m_readFailed)
        ReadFile(SoundPath(m_folder));
    // The cast loses nothing, since each way of setting the bytes keeps their size within 32 bits.
    size = m_bytes ? static_cast<uint32_t>(m_bytes->size()) : 0;
    return m_bytes.get();
}

// The returned pointer raises the use count, which makes AddData append to a copy while a decoder
// still holds the bytes.
std::shared_ptr<const std::vector<uint8_t>> MMX_SoundData::ShareSoundData()
{
    uint32_t size = 0;
    GetSoundDataHandle(size);
    return m_bytes;
}

const unsigned char* MMX_SoundData::GetSoundDataPtr(uint32_t& size)
{
    const std::vector<uint8_t>* bytes = GetSoundDataHandle(size);
    return bytes ? bytes->data() : nullptr;
}

void MMX_SoundData::AddData(const unsigned char* bytes, uint32_t length)
{
    // The sum is taken in 64 bits so that it cannot wrap. When it passes the limit, nothing is
    // appended.
    if (m_bytes && uint64_t(m_bytes->size()) + length <= kMaxSoundBytes) {
        // A decoder still reads the old bytes: append to a copy.
        if (m_bytes.use_count() > 1)
            m_bytes = std::make_shared<std::vector<uint8_t>>(*m_bytes);
        m_bytes->insert(m_bytes->end(), bytes, bytes + length);
    }
    m_readFailed = false;
}

bool MMX_SoundData::IsSameSound(const unsigned char* bytes, uint32_t length)
{
    uint32_t size = 0;
    const unsigned char* own = GetSoundDataPtr(size);
    if (size != length)
        return false;
    // Without bytes the own pointer is null, so a zero length must be settled before memcmp. A
    // sound without bytes equals an empty one.
    return length == 0 || std::memcmp(own, bytes, length) == 0;
}

bool MMX_SoundData::GetFileSpec(PL_FileSpec& file) const
{
    if (!m_openedFromFile)
        return false;
    file = SoundPath(m_folder);
    return true;
}

UT_String MMX_SoundData::GetExtension() const
{
    // Only the last dot counts: "take.1.wav" gives "wav". A name without a dot, or ending in one,
    // gives an empty extension.
    const auto dot = m_name.rfind(u'.');
    return dot == UT_String::npos ? UT_String() : m_name.substr(dot + 1);
}

bool MMX_SoundData::GetSoundFormat(SoundFormat& format) const
{
    format = m_format;
    return m_formatKnown != 0;
}

void MMX_SoundData::SetSoundFormat(const SoundFormat& format)
{
    m_format = format;
    m_formatKnown = 1;
}

void MMX_SoundData::SetScratchFile(const PL_FileSpec& file)
{
    // A path that came from anywhere else (a folder, a link, a user's file)
    // is forgotten, never deleted.
    if (m_scratchFile.IsValid() && m_scratchFile != file && m_scratchFile.IsOwnTempFile())
        m_scratchFile.Delete();
    // Setting the same path again deletes nothing, so the file stays usable.
    m_scratchFile = file;
}

UT_String MMX_SoundData::GetWffFileName() const
{
    const auto dot = m_name.rfind(u'.');
    const UT_String stem = dot == UT_String::npos ? m_name : m_name.substr(0, dot);
    // "take.1.wav" becomes "take.1.wff"; a name without a dot just gets the ending added.
    return stem + UT_String(u".wff");
}

MMX_SoundData::WaveForm* MMX_SoundData::LoadWFFData()
{
    // Only a sound opened from a folder has a cache file to read. An overview in memory wins over
    // the file, and after an unsuccessful parse the next call tries again.
    if (m_waveForm || !m_openedFromFile || m_readFailed)
        return m_waveForm.get();
    PL_FileSpec cache = SoundPath(m_folder);
    cache.SetExtension(UT_String(u"wff"));
    if (cache.TestAccess(false) == 0 && cache.GetFileLength() != 0) {
        if (FILE* stream = cache.get_fs("rb")) {
            m_waveForm.reset(ReadWaveForm(stream));
            std::fclose(stream);
        }
    }
    return m_waveForm.get();
}

void MMX_SoundData::SetWFFData(WaveForm* waveForm)
{
    // Frees the former overview, so pointers obtained from GetWFFData or LoadWFFData end here.
    m_waveForm.reset(waveForm);
}

bool MMX_SoundData::WriteWaveForm(FILE* file) const
{
    if (std::fwrite(kBinaryTag, 1, 4, file) != 4)
        return false;
    // An empty overview is a file of just the tag, which ReadWaveForm turns back into an empty
    // one. One second of sound takes 4 + 1500 * 2 = 3004 bytes.
    if (!m_waveForm || m_waveForm->empty())
        return true;
    std::vector<uint8_t> bytes;
    bytes.reserve(m_waveForm->size() * 2);
    for (const WaveFormEntry& entry : *m_waveForm) {
        bytes.push_back(static_cast<uint8_t>(entry.first));
        bytes.push_back(static_cast<uint8_t>(entry.second));
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

MMX_SoundData::WaveForm* MMX_SoundData::ReadWaveForm(FILE* file, uint64_t maxEntries)
{
    char tag[4];
    if (std::fread(tag, 1, 4, file) != 4)
        return nullptr;
    std::string body;
    if (std::memcmp(tag, kTextTag, 4) == 0) {
        if (!ReadRest(file, maxEntries * kMaxTextBytesPerEntry, body))
            return nullptr;
        return ParseText(body, maxEntries);
    }
    if (std::memcmp(tag, kBinaryTag, 4) != 0)
        return nullptr;
    // Two bytes make an entry, so the default limit of 16,200,000 entries admits 32,400,000 bytes.
    if (!ReadRest(file, maxEntries * 2, body) || body.size() % 2 != 0)
        return nullptr;
    auto waveForm = std::make_unique<WaveForm>(body.size() / 2);
    for (std::size_t i = 0; i < waveForm->size(); ++i)
        (*waveForm)[i] = {static_cast<int8_t>(body[2 * i]), static_cast<int8_t>(body[2 * i + 1])};
    return waveForm.release();
}

bool MMX_SoundData::DoSave(const PL_FileSpec& folder)
{
    const PL_FileSpec soundPath = SoundPath(folder);
    const PL_FileSpec cachePath = CachePath(folder);
    m_folder = folder;
    m_openedFromFile = true;
    // New files of the save, like every other: a temporary name of the
    // journal's own (never somebody's file truncated), bytes synced before
    // the commit renames them into place.
    auto writeNew = [](const PL_FileSpec& target, auto&& write) {
        // Each file holds its own reference to the journal, returned on both paths below.
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        PL_FileSpec temporary;
        try {
            temporary = journal->AddNewFileEntry(target);
        } catch (const DB_Exception&) {
            // Given back first, since ThrowCannotWrite takes and releases the journal itself.
            CDatabaseManager::ReleaseSaveLog(journal);
            ThrowCannotWrite(target);
        }
        // Held until the file is complete: a journal of its own must not
        // commit before.
        WriteChecked(temporary, write);
        UT_String why;
        // The release can fail too, and its reason becomes the exception's text.
        if (!CDatabaseManager::ReleaseSaveLog(journal, &why))
            throw DB_Exception(why);
    };
    // A sound file already in the folder is left as it is; only a missing one is written, and the
    // cache file follows the same rule.
    if (soundPath.TestAccess(false) != 0 && m_bytes) {
        writeNew(soundPath, [this](FILE* stream) {
            return m_bytes->empty() || std::fwrite(m_bytes->data(), 1, m_bytes->size(), stream) == m_bytes->size();
        });
    }
    if (m_waveForm && cachePath.TestAccess(false) != 0)
        writeNew(cachePath, [this](FILE* stream) { return WriteWaveForm(stream); });
    return true;
}

bool MMX_SoundData::RemoveFile(const PL_FileSpec& folder)
{
    // A sound that was imported and not yet saved has no file to delete, which counts as success.
    if (!m_openedFromFile)
        return true;
    const PL_FileSpec soundPath = SoundPath(folder);
    if (soundPath.TestAccess(false) != 0)
        return false;
    CDatabaseManager::AddDeleteFileEntry(soundPath);
    const PL_FileSpec cachePath = CachePath(folder);
    // The cache file is optional, so its absence is no failure, unlike that of the sound file.
    if (cachePath.TestAccess(false) == 0)
        CDatabaseManager::AddDeleteFileEntry(cachePath);
    return true;
}

PL_FileSpec MMX_SoundData::SoundPath(const PL_FileSpec& folder) const
{
    PL_FileSpec file = folder;
    // A name that cannot be appended gives an empty path rather than the folder itself.
    if (file.Add(m_name) != 0)
        return PL_FileSpec();
    return file;
}

PL_FileSpec MMX_SoundData::CachePath(const PL_FileSpec& folder) const
{
    PL_FileSpec file = folder;
    if (file.Add(GetWffFileName()) != 0)
        return PL_FileSpec();
    return file;
}
