#pragma once

#include "GR_DrawingAccess.h"

// Keeps a listener on a drawing access for one scope: the tree changes of
// the operations run meanwhile reach it.
class DT_ListenerScope
{
public:
    DT_ListenerScope(GR_DrawingAccess& access, GR_DrawingAccess::GR_Listener& listener)
        : m_access(access)
        , m_listener(listener)
    {
        m_access.AddListener(&m_listener);
    }
    DT_ListenerScope(const DT_ListenerScope&) = delete;
    DT_ListenerScope& operator=(const DT_ListenerScope&) = delete;
    ~DT_ListenerScope() { m_access.RemoveListener(&m_listener); }

private:
    GR_DrawingAccess& m_access;
    GR_DrawingAccess::GR_Listener& m_listener;
};
