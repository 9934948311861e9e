#pragma once

#include "UT_String.h"

class TB_Node;

// The one owner of the open catalogues.
// TODO(TemplateBrowserLib): only what the scene model asks of it so far;
// catalogues are not opened yet.
class TB_TemplateMgr
{
public:
    static TB_TemplateMgr* GetInstance();

    // Rebuilds an item from a library path ("Global/..." or "Local/...")
    // that an older project kept, when its catalogue entry is missing and
    // its file is there; null otherwise. No catalogue is local, so a local
    // path always gives null; without an open catalogue every path does.
    TB_Node* TryRecover(const UT_String& path, bool local) const;

private:
    TB_TemplateMgr() = default;
};
