#pragma once

#include "GR_DrawingAccess.h"

// Carries layer-tree positions across the events of a drawing editor.
struct GR_Utilities
{
    using Event = GR_DrawingAccess::GR_Listener::Event;

    // Where the node at `position` is after the event; empty when the event
    // removed it.
    static UT_NodePosition TransformForwardWithEvent(const Event& event, const UT_NodePosition& position);
    // Where the node at `position` was before the event; empty when the
    // event created it.
    static UT_NodePosition TransformBackwardWithEvent(const Event& event, const UT_NodePosition& position);
    // Forward through [first, last) in order, stopping at an empty position.
    template<class Iterator>
    static UT_NodePosition WalkForward(Iterator first, Iterator last, const UT_NodePosition& position)
    {
        UT_NodePosition result = position;
        for (; first != last && !result.empty(); ++first)
            result = TransformForwardWithEvent(*first, result);
        return result;
    }
};
