#pragma once

// An entry of a timeline contextual menu.
class TL_MenuItem
{
public:
    virtual ~TL_MenuItem();
    bool IsDisabled() const { return m_disabled; }

    bool m_disabled = false;
};
