#pragma once

#include "AS_DopeSheetId.h"

class AS_MediaObj;
class CPersistentStore;
class TB_TemplateNode;
class UT_Id;

// The project's list of linked animations. Until media links exist the list
// is always empty: it stores as an empty list and refuses a stored one that
// is not.
class AS_MediaManager
{
public:
    AS_MediaManager() = default;
    AS_MediaManager(const AS_MediaManager&) = delete;
    AS_MediaManager& operator=(const AS_MediaManager&) = delete;

    // The manager of the current animation set; null while none is open.
    static AS_MediaManager* GetInstance();

    // The media object whose private scene has the id; null when none.
    AS_MediaObj* Find(const AS_DopeSheetId& id) const;
    TB_TemplateNode* FindTemplateNode(const UT_Id& id) const;

    // The media list: an unsigned 32-bit count, then the media objects.
    void Store(CPersistentStore& store) const;
    void Load(CPersistentStore& store);
    void AfterStoreCompleted() { }
};
