#pragma once

#include "PL_FilePath.h"
#include "UT_String.h"

#include <memory>
#include <vector>

class TB_CatalogNode;
class TB_CatalogRootNode;
class TB_Node;

// The one owner of the open catalogues: the built-in ones of the resources
// and those of the user's library folder, one level below it, each in its
// own folder.
class TB_TemplateMgr
{
public:
    static TB_TemplateMgr* GetInstance();

    // Closes every open catalogue; they open again with the next project.
    static void Clear();
    // Writes every editable catalogue (and its changed items) through the
    // shared save journal. An older catalogue is written only when the user
    // agrees to upgrade it (`askUpgrade`), otherwise left as it is.
    static void SaveTemplates(bool onlyGlobal, bool askUpgrade);
    // "Catalog 1", "Catalog 2", ... during one run.
    static UT_String GetNextCatalogName();
    // The library folder (the preferred base plus the product's library
    // folder name), or with `local` the project's "Templates" folder; false
    // when the base is no existing folder. The folder itself need not exist.
    static bool GetTemplateFolder(PL_FileSpec& folder, bool local);

    // Opens the built-in and the user's catalogues for a project; a
    // catalogue that cannot be read is told and skipped.
    void LoadGlobals();
    bool AreGlobalsLoaded() const { return m_globalsLoaded; }
    // The built-in catalogue files, then those of the library folder's
    // sub-folders (folders and files by name, letter case ignored).
    std::vector<UT_String> BuildCatalogList() const;
    // Reads the catalogue (null when it cannot be read) and with `insert`
    // opens it. Catalogues outside the library folder open read-only; those
    // inside open editable when their lock file can be taken, read-only when
    // another live instance holds it.
    TB_CatalogRootNode* OpenGlobalRootNode(const PL_FileSpec& file, bool insert);
    // A new empty catalogue written at the next save.
    TB_CatalogRootNode* NewGlobalRootNode(const PL_FileSpec& file, const UT_String& name);
    // The catalogue read afresh from its file, replacing `root`; null (and
    // `root` kept) when the file cannot be read.
    TB_CatalogRootNode* ReloadRootNode(TB_CatalogRootNode* root);
    // Opens `root` (taking ownership) from `file`: its nodes are registered,
    // its save path and template folder set.
    void InsertRootNode(TB_CatalogRootNode* root, const PL_FileSpec& file);
    void InsertNode(TB_CatalogRootNode* root, const UT_String& fileName);
    // Closes `root` without saving it; false when it is not open.
    bool DeleteRootNode(TB_CatalogRootNode* root);
    // Registers every node below `root`, then `root`, with the current
    // project's media manager (the library's node map), and takes them out
    // again: an open catalogue's nodes are found by id.
    void InsertNodeToMap(TB_CatalogNode* root) const;
    void RemoveNodeFromMap(TB_CatalogNode* root) const;
    // An open catalogue lives in the folder holding `file`.
    bool IsTemplateLoaded(const PL_FileSpec& file) const;
    // An open catalogue's file is `path`.
    bool IsRootNodeLoaded(const UT_String& path) const;
    const std::vector<std::unique_ptr<TB_CatalogRootNode>>& GetRootNodes() const { return m_roots; }

    // After a save of the templates: the catalogues the last save wrote and
    // committed count as saved (their marks, previous names and delete
    // lists are cleared; a rolled-back or skipped catalogue keeps its
    // edits), and the current project's undo history marks its present
    // depth as the templates' saved state.
    void SaveWasSuccessfull(bool onlyGlobal);

    // Rebuilds an item from a library path ("Global/..." or "Local/...")
    // that an older project kept, when its catalogue entry is missing and
    // its file is there below the folder holding the library: the item and
    // the folders of its path are added to the first editable catalogue of
    // the user's library. Null otherwise: for a local path (no catalogue is
    // local), a path component that could lead elsewhere, a missing file, or
    // no editable library catalogue.
    TB_Node* TryRecover(const UT_String& path, bool local) const;

private:
    TB_TemplateMgr();
    ~TB_TemplateMgr();
    void Clear_priv();
    void SaveTemplates_priv(bool onlyGlobal, bool askUpgrade);

    std::vector<std::unique_ptr<TB_CatalogRootNode>> m_roots;
    // Written by the last save, whose journal has not failed.
    std::vector<TB_CatalogRootNode*> m_saved;
    bool m_globalsLoaded = false;
    static int s_catalogCounter;
};
