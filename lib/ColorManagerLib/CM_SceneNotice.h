#pragma once

#include "AS_DopeSheetId.h"

// What the colour model hears of the scene notices of the animation set,
// which lives in a library above it: the link to the animation set
// translates the notices it needs into this one.
struct CM_SceneNotice
{
    enum Kind : int
    {
        kSceneAdded,
        kSceneRemoved,
        kCurrentSceneChanged
    };

    Kind m_kind = kSceneAdded;
    AS_DopeSheetId m_scene;
};

class CM_SceneObserverInterface
{
public:
    virtual void OnSceneNotice(const CM_SceneNotice& notice) = 0;

protected:
    ~CM_SceneObserverInterface() = default;
};
