#pragma once

#include "TB_TemplateNode.h"

#include <string>

class DD_DragBmpList;
class DD_DragFile;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragObject;
class PL_FileSpec;

// A template item: levels kept for reuse in a template file (header with
// copyright and artist, then the level descriptors and levels), opened as
// an animation by the scene model's media objects and dropped into scenes.
class TB_ZarvexTemplate : public TB_TemplateNode
{
public:
    // For the class registry: no parent, no name.
    TB_ZarvexTemplate();
    TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, bool modified);
    // An item of the catalogue holding the drag object's content.
    TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragObject& drag);
    // The template file's bytes, not modified.
    TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const PL_FileSpec& file);
    // A modified copy of the template a library drag names.
    TB_ZarvexTemplate(TB_CatalogNode* catalogue, const UT_String& name, const DD_DragFile* file);

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
    TB_Node* DuplicateNode() const override;
    UT_String GetArtistName() const override { return m_artistName; }
    UT_String GetCopyright() const override { return m_copyright; }
    // The version text of the template's file; empty until it was read.
    const std::string& GetVersion() const { return m_version; }
    int GetStoreVersion() const { return m_storeVersion; }

    // Takes the header fields from the bytes; false (store version 0) when
    // there are none or the header is no template's. The storage error of
    // bytes cut short passes on.
    bool ExtractInfo();

    // The template's levels, their descriptors and its bitmap list, new
    // objects for the caller; all three null when the content does not read
    // as levels (the stream's storage error passes on).
    void GetDragLevelList(DD_DragLevelList*& levels, DD_DragLevelDescriptorList*& descriptors, DD_DragBmpList*& bitmaps,
        int version) const;

    // Makes the bitmaps stored at the end of the template file that a drag's
    // bitmap list names available before the template's drawings are
    // dropped.
    // TODO(TemplateBrowserLib): template files keep no bitmaps of their own
    // yet (the drawings carry theirs), so there is nothing to extract.
    static void ExtractBitmapsFromTemplate(const PL_FileSpec& file);

private:
    UT_String m_artistName;
    UT_String m_copyright;
    std::string m_version;
    int m_storeVersion = 0;
};
