#pragma once

#include "PL_LockFile.h"
#include "TB_CatalogNode.h"

#include <set>

// A catalogue: the root of one library tree, kept as one catalogue file in
// its template folder beside the files of its items (all folders' items side
// by side) and the side file "addinf.cti" naming the item whose picture
// stands for the catalogue. While editable it holds the lock file (its name
// plus ".lock") in that folder, so that one program instance edits it at a
// time.
class TB_CatalogRootNode : public TB_CatalogNode
{
public:
    // The written version of catalogue files.
    static constexpr int32_t kCurrentVersion = 58;

    // The side file: the text form of the id of the catalogue's thumbnail
    // source.
    class TB_CatalogSuppInfo
    {
    public:
        // Deletes the file at path, then writes it anew unless the id text
        // is empty; false when it could not be written.
        bool store(const UT_String& path) const;
        // Takes the id of the last "thumbnail" element of a readable file;
        // a missing or broken file, or an id that is not 16 hexadecimal
        // digits, leaves the text unchanged.
        void load(const UT_String& path);

        const UT_String& GetTemplateId() const { return m_templateId; }
        void SetTemplateId(const UT_String& id) { m_templateId = id; }

    private:
        UT_String m_templateId;
    };

    // For the class registry; loading sets the version.
    TB_CatalogRootNode();
    // A new empty catalogue: editable, no lock taken yet.
    explicit TB_CatalogRootNode(const UT_String& name);
    ~TB_CatalogRootNode() override;

    // Writing into a catalogue file also writes the items' files, puts the
    // files no longer used on the save journal's delete list and rewrites
    // the side file. Reading sets every child's parent and the loaded
    // version.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const TB_CatalogRootNode* GetRoot() const override { return this; }
    TB_CatalogRootNode* GetRoot() override { return this; }
    // A new empty catalogue of the same name.
    TB_Node* DuplicateNode() const override;
    // The tree's, then the delete list is emptied and the catalogue counts
    // as written in the current version.
    void SaveWasSuccessfull() override;

    bool IsGlobal() const { return m_global; }
    bool IsLocked() const { return m_locked; }
    int32_t GetLoadedVersion() const { return m_loadedVersion; }
    // Locking releases the lock file. Unlocking takes it and fails, leaving
    // the catalogue locked, while another live instance holds it; so does
    // asking for an editable catalogue that holds no lock yet (a catalogue
    // just opened or made). When the template folder can be neither read
    // nor made, the lock file is left alone.
    bool Lock(bool lock);
    // Whether this catalogue holds its lock file.
    bool HoldsLockFile() const { return m_holdsLock; }

    bool GetTemplateFolder(PL_FileSpec& folder) const;
    // Also reads the folder's side file.
    void SetTemplateFolder(const PL_FileSpec& folder);

    using TB_Node::GetSavePath;
    // Where an item named `name` is to be written: the template folder
    // plus the name, with "1" put before the extension until no node of the
    // catalogue has that save path (letter case ignored). An empty spec for
    // a name that could lead out of the folder.
    PL_FileSpec GetSavePath(const UT_String& name) const;

    void AddToDelList(const UT_String& fileName) { m_deleteList.insert(fileName); }
    const std::set<UT_String>& GetDelList() const { return m_deleteList; }
    // The files of `previousSavePaths` and of the delete list that no node
    // uses now are put on the save journal's delete list: they go when the
    // journal commits and stay when it rolls back.
    void DeleteObsoleteFiles(const std::set<UT_String>& previousSavePaths) const;

    void SetThumbnailSource(const TB_Node* node);
    // The direct child whose id the side file names; null when none.
    TB_Node* GetThumbnailSource() const;
    const TB_CatalogSuppInfo& GetSuppInfo() const { return m_suppInfo; }

    // True when the catalogue was written in a current version. For an
    // older one, false when `ask` is clear, otherwise the user's answer to
    // the question whether to upgrade it.
    bool UpgradeWantedOrNotNeeded(bool ask) const;

private:
    // The folder exists or could be made.
    bool IsTemplateFolderUsable() const;

    std::set<UT_String> m_deleteList;
    PL_FileSpec m_templateFolder;
    bool m_locked = false;
    bool m_holdsLock = false;
    PL_LockFile m_lockFile;
    bool m_global = true;
    int32_t m_loadedVersion = kCurrentVersion;
    TB_CatalogSuppInfo m_suppInfo;
};
