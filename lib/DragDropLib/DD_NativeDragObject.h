#pragma once

class CPersistentObjBase;

// The data of a platform drag, from which a drag object's data is decoded
// the first time it is asked for.
class DD_NativeDragObject
{
public:
    DD_NativeDragObject() = default;
    DD_NativeDragObject(const DD_NativeDragObject&) = delete;
    DD_NativeDragObject& operator=(const DD_NativeDragObject&) = delete;
    virtual ~DD_NativeDragObject() = default;

    // A new data object the caller owns, or null when there is none.
    virtual CPersistentObjBase* ConvertNativeData() = 0;
};
