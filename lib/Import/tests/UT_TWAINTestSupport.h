/*
 * Shared helpers for the TWAIN tests: a QApplication made on demand and a listener that logs calls
 * in order and keeps the bitmaps.
 */
#pragma once

#include "BM_UncompressedBitmap.h"
#include "UT_TWAINListener.h"

#include <memory>
#include <string>
#include <vector>

namespace twaintest {

// A QApplication for the whole test program.
void EnsureApplication();

// Keeps what the connection gives it.
class Listener : public UT_TWAINListener
{
public:
    explicit Listener(bool wantsGrey = false)
        : m_wantsGrey(wantsGrey)
    { }
    void Start() override { m_events.push_back("start"); }
    void AddImage(BM_UncompressedBitmap* bitmap) override
    {
        m_events.push_back("image");
        // Takes ownership, so the bitmaps outlive the connection and are freed with the listener
        // or when a test clears the list.
        m_images.emplace_back(bitmap);
    }
    void End() override { m_events.push_back("end"); }
    bool Wants8bitGrayScale() const override { return m_wantsGrey; }

    bool m_wantsGrey;
    std::vector<std::string> m_events;
    std::vector<std::unique_ptr<BM_UncompressedBitmap>> m_images;
};

} // namespace twaintest
