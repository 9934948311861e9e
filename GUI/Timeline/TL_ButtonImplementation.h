/*
 * Sets what a platform button must provide to the kit: naming, enabling and a query for its
 * pressed state.
 */
#pragma once

#include "TL_VisualControlImplementation.h"

class UT_String;

// The platform side of a push button.
class TL_ButtonImplementation : public TL_VisualControlImplementation
{
public:
    ~TL_ButtonImplementation() override;
    const char* GetType() const override { return "Button"; }
    virtual void SetName(const UT_String& name) = 0;
    virtual bool IsPushed() const = 0;
    virtual void Activate(bool enabled) = 0;
};
