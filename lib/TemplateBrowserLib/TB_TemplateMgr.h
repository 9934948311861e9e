#pragma once

#include "UT_String.h"

class TB_Node;

// The one owner of the open catalogues.
// TODO(TemplateBrowserLib): only what the scene model and the project
// document ask of it so far; catalogues are not opened yet.
class TB_TemplateMgr
{
public:
    static TB_TemplateMgr* GetInstance();

    // Closes every open catalogue; they open again with the next project.
    static void Clear();
    // Stores the changed catalogues through the shared save journal.
    static void SaveTemplates(bool onlyGlobal, bool askUpgrade);

    // Opens the built-in and the user's catalogues for a project.
    void LoadGlobals();
    bool AreGlobalsLoaded() const { return m_globalsLoaded; }
    // After a save of the templates: the current project's undo history
    // marks its present depth as the templates' saved state.
    void SaveWasSuccessfull(bool onlyGlobal);

    // Rebuilds an item from a library path ("Global/..." or "Local/...")
    // that an older project kept, when its catalogue entry is missing and
    // its file is there; null otherwise. No catalogue is local, so a local
    // path always gives null; without an open catalogue every path does.
    TB_Node* TryRecover(const UT_String& path, bool local) const;

private:
    TB_TemplateMgr() = default;
    void Clear_priv();
    void SaveTemplates_priv(bool onlyGlobal, bool askUpgrade);

    bool m_globalsLoaded = false;
};
