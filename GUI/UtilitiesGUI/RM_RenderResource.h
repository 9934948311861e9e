#pragma once

#include <cstdint>

#include "UT_String.h"

class QImage;
class QPixmap;

// Loads the program's images by resource name (see RM_CoreResource) and
// derives the faded (disabled-looking) and pressed variants of icons. A
// missing resource gives a null image or pixmap; nothing is reported.
class RM_RenderResource
{
public:
    // Fade levels 0, 1 and 2 (dark to light); any other level leaves an
    // image unchanged.
    struct RM_Fade
    {
        RM_Fade(int32_t level = 0)
            : m_level(level)
        { }
        int32_t m_level;
    };

    // Needs a GUI application: the toolkit makes no pixmap without one.
    static QPixmap RM_LoadPixmap(UT_String name);
    static QImage RM_LoadImage(UT_String name);

    // The unsigned argument takes no part in the result.
    static void RM_FadeWhiteImage(QImage& image, RM_Fade const& fade, unsigned const& unused);
    // A 24 x 24 or 32 x 32 image gets its pressed look from the masks
    // "shadow24x24.png" and "shadow32x32.png" (loaded once, kept for the
    // run); other sizes are left unchanged.
    static void RM_ToggleImage(QImage& image);

    static QImage RM_LoadFadeWhiteImage(UT_String name, RM_Fade const& fade, unsigned const& unused);
    static QImage RM_LoadFadeToggleWhiteImage(UT_String name, RM_Fade const& fade, unsigned const& unused);
};
