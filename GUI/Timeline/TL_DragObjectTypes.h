#pragma once

// The kinds of drag a timeline window accepts.
class TL_DragObjectTypes
{
public:
    virtual ~TL_DragObjectTypes();
};
