#pragma once

#include "UT_TWAINManager.h"

#include <memory>

// The data source manager over SANE: the devices SANE finds (listed off the
// GUI thread) are the sources, chosen in our own chooser; a source's
// settings window is our own, built from its option descriptors, whose Scan
// button reports a transfer ready and whose closing asks to close the
// source. Pages are scanned with sane_start until the feeder is empty;
// strips are read on a worker thread and queued to the GUI thread.
class UT_TWAINSane : public UT_TWAINManager
{
public:
    UT_TWAINSane();
    ~UT_TWAINSane() override;

    uint16_t Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, uint32_t group, uint16_t dataType, uint16_t message,
        void* data) override;

    // The open source's settings window, while it is enabled (for tests).
    class QDialog* GetOptionsDialog() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
