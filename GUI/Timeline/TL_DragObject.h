#pragma once

// A drag as the timeline's kit sees it; the program's drag data lives in
// its one implementation.
class TL_DragObject
{
public:
    virtual ~TL_DragObject();
};
