#pragma once

#include "UT_SharedPtr.h"

class QPixmap;

// A shared handle on a toolkit pixmap that device contexts can draw into;
// copies share the pixmap.
class PL_Bitmap
{
public:
    class Shared : public UT_ShareBase
    {
    public:
        Shared(QPixmap* pixmap, bool owned);
        ~Shared() override;
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

        QPixmap* m_pixmap;
        bool m_ownsPixmap;
        // 1 without a pixmap.
        int m_depth;
    };

    PL_Bitmap() = default;
    PL_Bitmap(QPixmap* pixmap, bool owned);

    bool IsValid() const { return m_shared && m_shared->m_pixmap; }
    QPixmap* GetQPixmap() const { return m_shared ? m_shared->m_pixmap : nullptr; }
    int GetDepth() const { return m_shared ? m_shared->m_depth : 1; }

    // Empty when a side is 0. The pixmap has the display's depth whatever
    // `depth` asks, and its pixels start undefined.
    static PL_Bitmap CreateDisplayBitmap(unsigned width, unsigned height, int depth);

private:
    UT_SharedPtr<Shared> m_shared;
};
