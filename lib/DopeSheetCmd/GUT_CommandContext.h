#pragma once

#include "AS_DopeSheetId.h"

// The scene in which a command was issued, so that undo and redo can show
// that scene again before the command runs.
class GUT_CommandContext
{
public:
    explicit GUT_CommandContext(const AS_DopeSheetId& scene)
        : m_sceneId(scene)
    { }

    AS_DopeSheetId GetSceneId() const { return m_sceneId; }

    // Makes the recorded scene the current animation set's current scene,
    // with the current-scene notice (no sender), unless it already is. A
    // scene the set no longer holds leaves the current one in place.
    void Restore();

private:
    AS_DopeSheetId m_sceneId;
};
