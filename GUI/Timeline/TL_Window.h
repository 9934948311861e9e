#pragma once

#include <memory>

class TL_WindowImplementation;

// A rectangle the platform gives the timeline. It owns its implementation
// and forwards every platform request to it.
class TL_Window
{
public:
    TL_Window();
    explicit TL_Window(TL_WindowImplementation* implementation);
    TL_Window(const TL_Window&) = delete;
    TL_Window& operator=(const TL_Window&) = delete;
    virtual ~TL_Window();

    // Deletes the implementation it replaces (unless it is the same one).
    virtual void SetImplementation(TL_WindowImplementation* implementation);
    TL_WindowImplementation* GetImplementation() const { return m_implementation.get(); }
    // Makes the native window.
    void Create();

private:
    std::unique_ptr<TL_WindowImplementation> m_implementation;
};
