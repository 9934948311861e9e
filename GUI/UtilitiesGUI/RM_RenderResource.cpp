/*
 * Loads images by turning a resource name into a path and reading it, then derives icon variants
 * by editing the loaded image in place. The combined loaders pass one image through load, fade
 * and, for the toggled variant, the mask. The masks are loaded on first use into static storage
 * shared by later calls.
 */
#include "RM_RenderResource.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include "GUT_ImageFilters.h"
#include "RM_CoreResource.h"

namespace {

struct FadeColours
{
    unsigned first;
    unsigned second;
};

constexpr FadeColours kFades[3] = {
    {0xFF424242u, 0xFF676767u},
    {0xFF6E6E6Eu, 0xFFD0D0D0u},
    {0xFFBFBFBFu, 0xFFE3E3E3u},
};

// Returns the 24 mask for that exact name and the 32 one for any other. A mask that fails to load
// is kept as a null image and not read again.
const QImage& Mask(const char16_t* name)
{
    // Main thread only, like every caller; kept for the rest of the run.
    static QImage* mask24 = nullptr;
    static QImage* mask32 = nullptr;
    const bool small = UT_String(name) == u"shadow24x24.png";
    QImage*& mask = small ? mask24 : mask32;
    if (!mask)
        mask = new QImage(RM_RenderResource::RM_LoadImage(UT_String(name)));
    return *mask;
}

} // namespace

QPixmap RM_RenderResource::RM_LoadPixmap(UT_String name)
{
    return QPixmap::fromImage(RM_LoadImage(std::move(name)));
}

QImage RM_RenderResource::RM_LoadImage(UT_String name)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(std::move(name));
    if (path.empty())
        return {};
    QImageReader reader(path.ToQString());
    return reader.read();
}

void RM_RenderResource::RM_FadeWhiteImage(QImage& image, RM_Fade const& fade, unsigned const&)
{
    if (fade.m_level < 0 || fade.m_level > 2)
        return;
    // The check above keeps the index inside the table: level 1 picks 0xFF6E6E6E and 0xFFD0D0D0.
    const FadeColours& colours = kFades[fade.m_level];
    GUT_FadeImage(image, colours.first, colours.second);
}

void RM_RenderResource::RM_ToggleImage(QImage& image)
{
    if (image.width() == 24 && image.height() == 24)
        GUT_BlendImage(image, Mask(u"shadow24x24.png"));
    else if (image.width() == 32 && image.height() == 32)
        GUT_BlendImage(image, Mask(u"shadow32x32.png"));
}

QImage RM_RenderResource::RM_LoadFadeWhiteImage(UT_String name, RM_Fade const& fade, unsigned const& unused)
{
    QImage image = RM_LoadImage(std::move(name));
    RM_FadeWhiteImage(image, fade, unused);
    return image;
}

QImage RM_RenderResource::RM_LoadFadeToggleWhiteImage(UT_String name, RM_Fade const& fade, unsigned const& unused)
{
    // Fading comes first, so the mask's shading is not itself faded.
    QImage image = RM_LoadFadeWhiteImage(std::move(name), fade, unused);
    RM_ToggleImage(image);
    return image;
}
