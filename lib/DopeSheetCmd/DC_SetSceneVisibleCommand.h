#pragma once

#include "DC_Command.h"

class AS_CellIteratorObservable;

// Shows or hides one level of the iterator's level tree in the scene view.
// The reverse is the same command with the position's visibility before the
// change.
class DC_SetSceneVisibleCommand : public DC_Command
{
public:
    DC_SetSceneVisibleCommand(CAnimationSetObj* set, bool notify, AS_CellIteratorObservable& iterator, int treePosition,
        bool visible, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;

private:
    int m_position;
    bool m_visible;
    AS_CellIteratorObservable* m_iterator;
};
