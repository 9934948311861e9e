#pragma once

// The platform side of a timeline window, supplied by a back end.
class TL_WindowImplementation
{
public:
    virtual ~TL_WindowImplementation();
    virtual void CreateNativeWindow();
    // Null until a native window exists.
    virtual void* GetNativeWindow();
    virtual void SetParentNativeWindow(void* parent);
};
