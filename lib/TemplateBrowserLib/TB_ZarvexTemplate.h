#pragma once

#include "TB_TemplateNode.h"

#include <cstdint>
#include <map>
#include <string>

class AS_MediaObj;
class DD_DragBmpList;
class DD_DragFile;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragObject;
class PL_FileSpec;
class TB_ZarvexTemplateReader;

// A template item: levels kept for reuse in a template file (header with
// copyright and artist, then the level descriptors and levels, then the
// bitmaps its drawings use), opened as an animation by the scene model's
// media objects and dropped into scenes. The item's bytes are the header and
// the body only: the bitmap section is written after them at every save.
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
    // The bitmaps the template's drawings use: the name a drawing knows an
    // image by and the file the image lay in when the template was made.
    const std::map<UT_String, UT_String>& GetBitmapPaths() const { return m_bitmapPaths; }

    // Takes the header fields from the bytes; false (store version 0) when
    // there are none or the header is no template's. The storage error of
    // bytes cut short passes on.
    bool ExtractInfo() const;

    // The header and body of the template file, without what follows the
    // body; false (and no bytes) when the file cannot be read or holds no
    // valid template.
    bool LoadTemplateFromDisk(const PL_FileSpec& file) const override;
    // The header and body, then one bitmap section. The bitmaps are taken
    // only from this process's cache folder and the open project's folder;
    // one that is not found there is written as an empty entry. A failure is
    // the storage error.
    void SaveTemplateToDisk(const PL_FileSpec& file) const override;
    // Older templates are converted to the current version, and a template
    // edited as an animation takes its current content, before the record
    // and its file are written.
    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;
    // When the template's animation is loaded and edited, its bytes are made
    // from it; otherwise they are read from the file.
    void AutoLoadFromFile() const override;

    // The project's media object for this template (made with `create`,
    // loaded with `load`); null when there is none.
    AS_MediaObj* GetMediaObj(bool create, bool load) const;
    // The bytes made afresh, at the current version, from the loaded media
    // object; nothing without one.
    void RecreateTemplateStore() const;

    // The template's levels, their descriptors and its bitmap list, new
    // objects for the caller; all three null when the content does not read
    // as levels (the stream's storage error passes on).
    void GetDragLevelList(DD_DragLevelList*& levels, DD_DragLevelDescriptorList*& descriptors, DD_DragBmpList*& bitmaps,
        int version) const;

    // Writes the bitmaps stored at the end of the template file into this
    // process's cache folder, where the dropped drawings find them by name.
    // Files already there are kept; names that could leave the folder are
    // skipped; a file that cannot be read is told with a warning.
    static void ExtractBitmapsFromTemplate(const PL_FileSpec& file);
    // Appends the bitmap section for `paths` to the template file `file`.
    static void AppendBitmapsToTemplate(const PL_FileSpec& file, const std::map<UT_String, UT_String>& paths);
    // The length of the header and body that `bytes` begin with: the whole
    // length for files without a body size or with an invalid header.
    static uint64_t TemplateLength(const char* bytes, uint64_t length);

private:
    void TakeHeader(const TB_ZarvexTemplateReader& reader) const;

    mutable UT_String m_artistName;
    mutable UT_String m_copyright;
    mutable std::string m_version;
    mutable int m_storeVersion = 0;
    mutable std::map<UT_String, UT_String> m_bitmapPaths;
    // The store version is known from a header read at least once.
    mutable bool m_headerRead = false;
};
