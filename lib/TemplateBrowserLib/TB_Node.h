#pragma once

#include "CPersistentObjBase.h"
#include "PL_FilePath.h"
#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>
#include <set>

class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragObject;
class TB_CatalogNode;
class TB_CatalogRootNode;

// A node of the art library: a catalogue folder or an item (template,
// image, movie, sound), with its own id, its name and its place in its
// catalogue.
class TB_Node : public CPersistentObjBase
{
public:
    enum NodeType : uint32_t
    {
        kImageFile = 0xE822,
        kSoundFile = 0xE823,
        kTemplate = 0xE825,
        kMovieFile = 0xE826,
        kCatalog = 0xE833,
    };

    // A new id; the extension is what follows the name's last ".".
    TB_Node(TB_CatalogNode* parent, const UT_String& name, NodeType type, bool modified);

    // Only in a self-contained store the previous name, then the name, the
    // id, the extension, the save path and the node type; the link source
    // id follows only in stores of versions above 10001. A name or save path
    // that could lead out of the catalogue's folder is refused as unexpected
    // data.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The descriptor a drag of the node carries; the caller owns it.
    virtual DD_DragFileDescriptor* CreateDragFileDescriptor() const = 0;
    // The id and the name, for the caller.
    virtual DD_DragFile* ConvertToDragFile() const;
    virtual UT_String GetArtistName() const = 0;
    virtual UT_String GetCopyright() const = 0;
    virtual uint32_t GetSize() const = 0;
    // A new unattached copy (a folder's without children); null when the
    // copy cannot be made.
    virtual TB_Node* DuplicateNode() const = 0;
    // The catalogue the node lies in; null for an unattached node.
    virtual const TB_CatalogRootNode* GetRoot() const;
    virtual TB_CatalogRootNode* GetRoot();
    // The parent's full display name, "/", the name; a root's is its name.
    virtual UT_String GetFullDisplayName() const;
    virtual bool IsSomethingModified() const { return m_modified; }
    // Clears the modified mark; the name becomes the name saved.
    virtual void SaveWasSuccessfull();
    virtual void SetParentNode(TB_CatalogNode* parent) { m_parent = parent; }
    // Deletes the node's file or folder at its place below `folder` (the
    // path below the catalogue's name). A path component that could lead out
    // of `folder` stops it: nothing is deleted then.
    virtual void RemoveFromOldPath(const PL_FileSpec& folder) const;
    // The catalogue's template folder with the save path appended; the
    // folder itself for a node without a save path.
    virtual PL_FileSpec GetFileName() const;
    // A new drag object of the node's id and name and its descriptor.
    virtual DD_DragObject* ConvertToDragObject() const;
    // The save path differs from `fileName`, letter case ignored.
    virtual bool IsUniqueSavePath(const UT_String& fileName) const;
    virtual void GetAllSavePath(std::set<UT_String>& paths) const;

    const UT_String& GetName() const { return m_name; }
    const UT_Id& GetGuid() const { return m_id; }
    NodeType GetFileType() const { return m_type; }
    // The display text of the node type; empty for an unknown type.
    UT_String GetFileTypeAsString() const;
    TB_CatalogNode* GetParentNode() const { return m_parent; }
    void SetModif(bool modified) { m_modified = modified; }
    void SetLinkSrcId(const UT_Id& id) { m_linkSourceId = id; }
    const UT_Id& GetLinkSrcId() const { return m_linkSourceId; }
    const UT_String& GetSavePath() const { return m_savePath; }
    void SetSavePath(const UT_String& path) { m_savePath = path; }
    const UT_String& GetExtension() const { return m_extension; }
    // Whether the node's catalogue is read-only.
    bool IsLocked() const;

    // A name without "." keeps the item's extension (not a folder's); a
    // name equal to the current one but for case, or one that is no safe
    // file name, changes nothing (false).
    bool Rename(const UT_String& name);
    // The node carries a new name since it was last saved.
    bool IsRename() const;

    // An item for an existing file, its kind chosen by the file's extension
    // (template, sound, "swf" movie, image); null for any other extension.
    static TB_Node* BuildNode(const PL_FileSpec& file, TB_CatalogNode* parent);

    // Whether `name` may name a file inside a catalogue's folder: not empty,
    // not "." or "..", no separator, no control character, at most 255
    // units. Names and save paths read from files and drags pass here before
    // any path is built from them.
    static bool IsSafeFileName(const UT_String& name);

private:
    bool m_modified;
    TB_CatalogNode* m_parent;
    UT_String m_name;
    UT_String m_previousName;
    UT_String m_savePath;
    UT_String m_extension;
    UT_Id m_id;
    UT_Id m_linkSourceId {0};
    NodeType m_type;
};
