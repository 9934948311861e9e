/*
 * Builds the shared state behind bitmap handles and deletes the pixmap with it if it was handed
 * over as owned.
 */
#include "PL_Bitmap.h"

#include <QPixmap>

PL_Bitmap::Shared::Shared(QPixmap* pixmap, bool owned)
    : m_pixmap(pixmap)
    , m_ownsPixmap(owned)
    , m_depth(pixmap ? pixmap->depth() : 1)
{ }

PL_Bitmap::Shared::~Shared()
{
    // A pixmap that is not owned must outlive the handles that use it.
    if (m_ownsPixmap)
        delete m_pixmap;
}

PL_Bitmap::PL_Bitmap(QPixmap* pixmap, bool owned)
    : m_shared(new Shared(pixmap, owned))
{ }

PL_Bitmap PL_Bitmap::CreateDisplayBitmap(unsigned width, unsigned height, int)
{
    // Sizes beyond what the toolkit takes give no pixmap rather than a wrap.
    constexpr unsigned kMaxSide = 32767;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return PL_Bitmap();
    return PL_Bitmap(new QPixmap(int(width), int(height)), true);
}
