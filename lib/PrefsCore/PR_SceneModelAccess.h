#pragma once

#include <cstdint>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;

// The kinds of level whose columns have a colour of their own.
enum class PR_LevelKind : int32_t
{
    kOther,
    kVectorDrawing,
    kBitmapDrawing,
    kSound,
    kPeg,
    kEffect,
    kParamGroup,
    kCamera,
    kMediaLink
};

// The scene model lies above the preferences. The column settings learn what
// they need of levels and scenes through this one interface, which the scene
// model's library installs when it is loaded.
class PR_SceneModelAccess
{
public:
    virtual int32_t LevelId(const AS_DopeSheetLevelObj& level) const = 0;
    virtual PR_LevelKind LevelKind(const AS_DopeSheetLevelObj& level) const = 0;
    // The id of the set's current scene; -1 when it has none.
    virtual int32_t CurrentSceneId(const CAnimationSetObj& set) const = 0;
    // Whether the set holds the scene and the scene the level.
    virtual bool LevelExists(const CAnimationSetObj& set, int32_t sceneId, int32_t levelId) const = 0;

    // Returns the access it replaces; null removes it.
    static PR_SceneModelAccess* Install(PR_SceneModelAccess* access);
    static PR_SceneModelAccess* Installed();

protected:
    ~PR_SceneModelAccess() = default;
};
