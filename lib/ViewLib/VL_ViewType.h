#pragma once

#include <cstdint>

// The kinds of view model; 0 is what a graphic context reports with none.
struct VL_ViewType
{
    enum ViewType : int32_t
    {
        kNone = 0,
        kCameraView = 1,
        kSideView = 2,
        kTopView = 3,
        kDrawingView = 4,
    };
};
