#pragma once

#include "UT_Id.h"

#include <array>
#include <cstdint>

// What a drop target learns about the pointer during a drag.
class DD_DragMessage
{
public:
    DD_DragMessage() = default;
    DD_DragMessage(const DD_DragMessage&) = default;
    DD_DragMessage& operator=(const DD_DragMessage&) = default;
    virtual ~DD_DragMessage() = default;

    // The drag-copy, drag-link and shift modifiers.
    bool m_copyKey = false;
    bool m_linkKey = false;
    bool m_shiftKey = false;
    // The pointer in the widget.
    int32_t m_x = -1;
    int32_t m_y = -1;
    // False in every message of the toolkit receiver.
    bool m_flag = true;
    // The two preview vectors of the drag source.
    std::array<float, 6> m_previewSize {};
    UT_Id m_dragId;
};
