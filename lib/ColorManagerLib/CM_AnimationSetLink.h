#pragma once

#include "AS_DopeSheetId.h"
#include "PL_FilePath.h"

class CM_SceneObserverInterface;
class UT_UndoRedoManager;

// What the colour model needs of the current animation set, which lives in
// a library above it. The scene model installs a provider that answers for
// `CAnimationSetObj::s_pAS`; while no project is open (or no provider is
// installed) there is no current animation set.
class CM_AnimationSetLink
{
public:
    virtual UT_UndoRedoManager* GetUndoRedoManager() = 0;
    // The animation set's scene notices that the colour model follows.
    virtual void AddSceneObserver(CM_SceneObserverInterface* observer) = 0;
    virtual void RemoveSceneObserver(CM_SceneObserverInterface* observer) = 0;
    // Makes `scene` current (with its notice) when it is not; what a command
    // does before it runs from the undo or redo list.
    virtual void RestoreScene(const AS_DopeSheetId& scene) = 0;
    // The project's root (working) folder; textures keep their image files
    // in its "Textures" folder. Empty when the set has none.
    virtual PL_FileSpec GetRootDirectory() const { return PL_FileSpec(); }

protected:
    ~CM_AnimationSetLink() = default;
};

using CM_AnimationSetProvider = CM_AnimationSetLink* (*)();

// Returns the provider it replaces.
CM_AnimationSetProvider CM_SetAnimationSetProvider(CM_AnimationSetProvider provider);
// The current animation set; null when none.
CM_AnimationSetLink* CM_CurrentAnimationSet();
