#pragma once

#include "TL_WindowImplementation.h"

class UT_String;

// The platform side of the frame that docks the timeline in the main window.
class TL_DockWindowImplementation : public TL_WindowImplementation
{
public:
    ~TL_DockWindowImplementation() override;
    // The implementation of the window to dock; not owned.
    virtual void SetReference(TL_WindowImplementation* implementation) = 0;
    virtual void setCaption(UT_String& caption) = 0;
};
