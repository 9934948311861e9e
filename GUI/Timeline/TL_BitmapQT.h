#pragma once

#include "TL_BitmapImplementation.h"
#include "UT_String.h"

#include <QBitmap>
#include <QPixmap>

// A catalogue image drawn through Qt. Each image is loaded the first time a
// bitmap of its id is made and kept for the whole run, so a skin change does
// not refresh it. A missing file gives an empty image, silently.
class TL_BitmapQT : public TL_BitmapImplementation
{
public:
    explicit TL_BitmapQT(Predefined id);

    int GetWidth() const override;
    int GetHeight() const override;
    QPixmap GetPixmap() const;
    Predefined GetPredefined() const { return m_id; }

    // A one-bit mask made from the resource at `path`.
    static QBitmap LoadMask(const UT_String& path);

private:
    const QPixmap& Cached() const;

    Predefined m_id;
};
