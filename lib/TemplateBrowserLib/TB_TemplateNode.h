#pragma once

#include "TB_Node.h"

#include <cstdint>
#include <vector>

class DD_DragDataStore;
class DD_DragFile;

// A library item backed by a file of its catalogue's template folder. Its
// bytes are read from that file when first needed and written back there
// when its catalogue is saved. Bytes read from the file are dropped again
// after each use unless the item is modified.
class TB_TemplateNode : public TB_Node
{
public:
    TB_TemplateNode(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified);
    // The whole file's bytes; none (and failed to load) when it cannot be
    // read.
    TB_TemplateNode(
        TB_CatalogNode* parent, const UT_String& name, NodeType type, const PL_FileSpec& file, bool modified);
    // A copy of the store's bytes.
    TB_TemplateNode(
        TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragDataStore* data, bool modified);
    // A copy of the bytes and the version of the library item the drag file
    // names, which this item remembers as its link source. Throws
    // std::runtime_error "can't paste" when no such item is open.
    TB_TemplateNode(
        TB_CatalogNode* parent, const UT_String& name, NodeType type, const DD_DragFile* file, bool modified);

    // In a self-contained store whether the item has no bytes and then its
    // bytes; in a catalogue file the bytes go to the item's own file,
    // through the save journal, under a new unique name when the item is new
    // or renamed. Then the node record.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    UT_String GetArtistName() const override { return UT_String(); }
    UT_String GetCopyright() const override { return UT_String(); }
    // The size of the item's bytes, read once from its file when needed.
    uint32_t GetSize() const override;
    // Items that cannot be copied answer null.
    TB_Node* DuplicateNode() const override { return nullptr; }
    // The node's, then the bytes of an item kept in its file are dropped.
    void SaveWasSuccessfull() override;

    // Opening the item failed: no further load is tried.
    void FailToLoad() const { m_failedToLoad = true; }
    bool IsFailedToLoad() const { return m_failedToLoad; }

    // The version of the item's content: a new one with every new content.
    const UT_Id& GetVersionId() const { return m_versionId; }
    void SetVersionId(const UT_Id& id) { m_versionId = id; }
    // A new copy of the item's bytes (array new, the caller frees it, of
    // GetSize() bytes); null for an item without bytes.
    char* CloneFileBuffer() const;
    // Gives the item new content and a new version id.
    void SetFileBuffer(std::vector<char> bytes);
    bool HasData() const { return m_hasData; }
    // Seconds since 1970: the item file's modification time once it was
    // read or written, the time the content was made before that, -1 when
    // reading the file failed.
    int64_t GetModifTime() const { return m_modifTime; }

    // Reads the bytes from the item's file unless it has them or a load
    // failed already; a failure marks the item failed to load.
    virtual void AutoLoadFromFile() const;
    // Drops the bytes of an item that is not modified and has a file to read
    // them from again.
    void ReleaseIfNotModified() const;
    // The whole file as the item's bytes; false (and no bytes) when it
    // cannot be read.
    virtual bool LoadTemplateFromDisk(const PL_FileSpec& file) const;
    // Writes the bytes to `file`; a failure is the storage error.
    virtual void SaveTemplateToDisk(const PL_FileSpec& file) const;

protected:
    // A new item of class T with this item's parent, name and modified mark
    // and a copy of its bytes; null when it has none.
    template <class T> TB_Node* DuplicateAs() const;
    const std::vector<char>& GetBytes() const { return m_bytes; }
    // New bytes for the same content (a re-encoding): the version id stays.
    void ReplaceBytes(std::vector<char> bytes) const;
    // Drops the bytes whatever the item's marks.
    void DropBytes() const;

private:
    mutable bool m_failedToLoad = false;
    mutable bool m_hasData = false;
    mutable uint32_t m_size = 0;
    mutable int64_t m_modifTime;
    UT_Id m_versionId {0};
    mutable std::vector<char> m_bytes;
};

template <class T> TB_Node* TB_TemplateNode::DuplicateAs() const
{
    AutoLoadFromFile();
    if (!m_hasData)
        return nullptr;
    T* copy = new T(GetParentNode(), GetName(), IsSomethingModified());
    TB_TemplateNode* item = copy;
    item->m_bytes = m_bytes;
    item->m_hasData = true;
    item->m_size = m_size;
    item->ReleaseIfNotModified();
    ReleaseIfNotModified();
    return copy;
}
