/*
 * Holds a library item's bytes in memory only while they are needed: they are read from the item's
 * file on demand, copied or written, then dropped unless the item is modified. AutoLoadFromFile
 * and ReleaseIfNotModified bracket such a use, and the byte members are mutable so that const
 * methods can call both. Store and Load know two record forms: a self-contained stream carries the
 * bytes within the record, while for a catalogue Store sends them to a separate file through the
 * shared save journal.
 */
#include "TB_TemplateNode.h"

#include "AS_MediaManager.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_File.h"
#include "DB_UtilitiesStream.h"
#include "DD_DragDataStore.h"
#include "DD_DragFile.h"
#include "TB_CatalogRootNode.h"
#include "UT_FormatMessage.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// The file's modification time in seconds since 1970; -1 when it cannot be
// asked.
int64_t tbTemplateNodeFileTime(const PL_FileSpec& file)
{
    struct stat info
    {
    };
    if (::stat(file.GetFilePath().utf8().c_str(), &info) != 0)
        return -1;
    return int64_t(info.st_mtime);
}

} // namespace

TB_TemplateNode::TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified)
    : TB_Node(parent, name, type, modified)
    , m_modifTime(int64_t(std::time(nullptr)))
{ }

TB_TemplateNode::TB_TemplateNode(
    TB_CatalogNode* parent, const UT_String& name, NodeType type, const PL_FileSpec& file, bool modified)
    : TB_Node(parent, name, type, modified)
    , m_modifTime(int64_t(std::time(nullptr)))
{
    // During construction this virtual call reaches this class's own version, so a derived class
    // must interpret the bytes in its own constructor.
    if (!LoadTemplateFromDisk(file))
        m_failedToLoad = true;
}

TB_TemplateNode::TB_TemplateNode(
    TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragDataStore* data, bool modified)
    : TB_Node(parent, name, type, modified)
    , m_modifTime(int64_t(std::time(nullptr)))
{
    if (!data)
        return;
    const char* bytes = reinterpret_cast<const char*>(data->GetBuffer());
    m_bytes.assign(bytes, bytes + data->GetStoreSize());
    m_hasData = true;
    m_size = data->GetStoreSize();
}

TB_TemplateNode::TB_TemplateNode(
    TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragFile* file, bool modified)
    : TB_Node(parent, name, type, modified)
    , m_modifTime(int64_t(std::time(nullptr)))
{
    AS_MediaManager* manager = AS_MediaManager::GetInstance();
    TB_TemplateNode* source = file && manager ? manager->FindTemplateNode(file->GetGuid()) : nullptr;
    if (!source)
        throw std::runtime_error("can't paste");
    // The source may have dropped its bytes, so they are read before the copy and released after
    // it; if it still has none, this item starts without data.
    source->AutoLoadFromFile();
    if (source->m_hasData) {
        m_bytes = source->m_bytes;
        m_hasData = true;
        m_size = source->m_size;
    }
    m_versionId = source->m_versionId;
    SetLinkSrcId(source->GetGuid());
    source->ReleaseIfNotModified();
}

char* TB_TemplateNode::CloneFileBuffer() const
{
    AutoLoadFromFile();
    if (m_bytes.empty())
        return nullptr;
    // The copy must be made before the release below, which may empty m_bytes.
    char* copy = new char[m_bytes.size()];
    std::copy(m_bytes.begin(), m_bytes.end(), copy);
    ReleaseIfNotModified();
    return copy;
}

void TB_TemplateNode::ReplaceBytes(std::vector<char> bytes) const
{
    m_bytes = std::move(bytes);
    m_size = uint32_t(m_bytes.size());
    m_hasData = true;
    m_failedToLoad = false;
}

void TB_TemplateNode::DropBytes() const
{
    // Swapping with an empty vector frees the memory, which clear() need not do. m_size stays, so
    // GetSize can still answer without a read.
    std::vector<char>().swap(m_bytes);
    m_hasData = false;
}

void TB_TemplateNode::SetFileBuffer(std::vector<char> bytes)
{
    m_bytes = std::move(bytes);
    m_size = uint32_t(m_bytes.size());
    m_hasData = true;
    m_failedToLoad = false;
    m_modifTime = int64_t(std::time(nullptr));
    m_versionId = UT_Id();
}

uint32_t TB_TemplateNode::GetSize() const
{
    // Zero stands for both "not known yet" and "empty": a released 500-byte item answers from
    // m_size, a released empty one is read again.
    if (!m_hasData && m_size == 0) {
        AutoLoadFromFile();
        ReleaseIfNotModified();
    }
    return m_size;
}

void TB_TemplateNode::AutoLoadFromFile() const
{
    if (m_hasData || m_failedToLoad)
        return;
    const PL_FileSpec file = GetFileName();
    // An item without a save path has no file to read, so it is marked failed at once; the mark
    // stops further tries until new bytes or a new record clear it.
    if (GetSavePath().empty() || !LoadTemplateFromDisk(file))
        m_failedToLoad = true;
}

void TB_TemplateNode::ReleaseIfNotModified() const
{
    // Modified bytes may exist nowhere else, and without a save path they could not be read again.
    if (IsSomethingModified() || !m_hasData || GetSavePath().empty())
        return;
    std::vector<char>().swap(m_bytes);
    m_hasData = false;
}

bool TB_TemplateNode::LoadTemplateFromDisk(const PL_FileSpec& file) const
{
    try {
        DB_File input;
        // The empty exception only leads to the shared cleanup below; its text is not shown.
        if (!file.IsFile() || !input.OpenForInput(file))
            throw DB_Exception(UT_String());
        const uint64_t length = file.GetFileLength();
        // Sizes and read counts are 32-bit: a file of 4294967295 bytes passes, one byte more is
        // refused.
        if (length > std::numeric_limits<uint32_t>::max())
            throw DB_Exception(UT_String());
        std::vector<char> bytes(length);
        if (length)
            input.Read(bytes.data(), uint32_t(length));
        m_bytes = std::move(bytes);
        m_size = uint32_t(length);
        m_hasData = true;
        m_modifTime = tbTemplateNodeFileTime(file);
        return true;
    } catch (const DB_Exception&) {
        // A failed read also discards bytes held from before, so the item never pairs old content
        // with a failed file.
        std::vector<char>().swap(m_bytes);
        m_size = 0;
        m_hasData = false;
        m_modifTime = -1;
        return false;
    }
}

void TB_TemplateNode::SaveTemplateToDisk(const PL_FileSpec& file) const
{
    DB_File output;
    if (!output.CreateForOutput(file))
        throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), file.GetName(true)));
    if (!m_bytes.empty())
        output.Write(m_bytes.data(), uint32_t(m_bytes.size()));
    output.Flush();
    output.Close();
}

void TB_TemplateNode::SaveWasSuccessfull()
{
    // The base goes first: while the item still counts as modified, the release would do nothing.
    TB_Node::SaveWasSuccessfull();
    ReleaseIfNotModified();
}

void TB_TemplateNode::Store(CPersistentStore& store) const
{
    if (store.IsStream1File()) {
        try {
            AutoLoadFromFile();
        } catch (const DB_Exception&) {
            m_failedToLoad = true;
        }
        // The flag is inverted: true means that no bytes follow. Load relies on this order of
        // flag, bytes and node record.
        store << !m_hasData;
        if (m_hasData) {
            const DD_DragDataStore data(
                reinterpret_cast<const unsigned char*>(m_bytes.data()), uint32_t(m_bytes.size()));
            store.StoreObject(&data);
        }
        TB_Node::Store(store);
        return;
    }
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    try {
        // A rename writes the content under a new name, so the bytes are needed even if unchanged.
        // Otherwise an item without loaded bytes gets only its record written.
        if (IsRename() && !m_hasData)
            AutoLoadFromFile();
        if (m_hasData) {
            PL_FileSpec target = GetFileName();
            TB_CatalogRootNode* root = const_cast<TB_TemplateNode*>(this)->GetRoot();
            // A new or renamed item gets its path from the root; one that keeps its name is
            // written to its present file.
            if ((target.IsFolder() || GetSavePath().empty() || IsRename()) && root)
                target = root->GetSavePath(GetName());
            if (!target.IsValid() || target.IsFolder())
                throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_ACCESS_FILE").c_str(), GetName()));
            SaveTemplateToDisk(journal->AddNewFileEntry(target));
            // Writing the record is what moves the item to its new file.
            const_cast<TB_TemplateNode*>(this)->SetSavePath(target.GetName(true));
        }
        // A file still waiting in the journal leaves the time as it was.
        if (!GetSavePath().empty()) {
            if (const int64_t written = tbTemplateNodeFileTime(GetFileName()); written != -1)
                m_modifTime = written;
        }
        TB_Node::Store(store);
        ReleaseIfNotModified();
    } catch (const DB_Exception& e) {
        // A catalogue naming a file that was never written must not commit.
        journal->SetAborted(true);
        CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
        CDatabaseManager::ReleaseSaveLog(journal);
        throw;
    }
    CDatabaseManager::ReleaseSaveLog(journal);
}

void TB_TemplateNode::Load(CPersistentStore& store)
{
    std::vector<char> bytes;
    bool hasData = false;
    if (store.IsStream1File()) {
        bool noData = true;
        store >> noData;
        if (!noData) {
            std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
            const auto* data = dynamic_cast<const DD_DragDataStore*>(object.get());
            // The cast also gives null for a null object, so both a missing and a wrong object are
            // refused.
            if (!data)
                store.ThrowUnexpectedData();
            const char* begin = reinterpret_cast<const char*>(data->GetBuffer());
            bytes.assign(begin, begin + data->GetStoreSize());
            hasData = true;
        }
    }
    UT_Id versionId(0);
    if (store.GetFileVersion() >= 10002) {
        bool versionIdSet = false;
        store >> versionId >> versionIdSet;
    }
    TB_Node::Load(store);
    // Members change only after the whole record was read, so an exception above leaves the old
    // bytes in place. From a catalogue the item starts with no data and size 0, and its file is
    // read at first use.
    m_bytes = std::move(bytes);
    m_hasData = hasData;
    m_size = uint32_t(m_bytes.size());
    m_failedToLoad = false;
    m_versionId = versionId;
}
