#pragma once

#include "CPersistentObjBase.h"
#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>

class DD_DragFileDescriptor;
class TB_CatalogNode;

// A node of the art library: a catalogue folder or an item (template,
// image, movie, sound), with its own id, its name and its place in its
// catalogue.
// TODO(TemplateBrowserLib): only what the scene model asks of a node so far.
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
    // id follows only in stores of versions above 10001.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The descriptor a drag of the node carries; the caller owns it.
    virtual DD_DragFileDescriptor* CreateDragFileDescriptor() const = 0;
    // The parent's full display name, "/", the name; a root's is its name.
    virtual UT_String GetFullDisplayName() const;
    virtual void SetParentNode(TB_CatalogNode* parent) { m_parent = parent; }

    const UT_String& GetName() const { return m_name; }
    const UT_Id& GetGuid() const { return m_id; }
    NodeType GetFileType() const { return m_type; }
    TB_CatalogNode* GetParentNode() const { return m_parent; }
    bool IsSomethingModified() const { return m_modified; }
    void SetModif(bool modified) { m_modified = modified; }
    void SetLinkSrcId(const UT_Id& id) { m_linkSourceId = id; }
    const UT_Id& GetLinkSrcId() const { return m_linkSourceId; }

    // A name without "." keeps the item's extension (not a folder's); a
    // name equal to the current one but for case changes nothing (false).
    bool Rename(const UT_String& name);
    // The node carries a new name since it was last saved.
    bool IsRename() const;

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
