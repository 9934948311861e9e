#pragma once

#include "AS_DopeSheetId.h"
#include "DD_DropMode.h"
#include "UT_TWAINListener.h"

class AS_CellIterator;
class CAnimationSetObj;

// Turns the pages of one scanner acquisition into one drawing each, frame
// after frame from the caller's iterator (which it moves on), all under one
// undo entry.
class DC_TWAINAcquireImageCommandCreator : public UT_TWAINListener
{
public:
    DC_TWAINAcquireImageCommandCreator(
        CAnimationSetObj* set, bool notify, AS_CellIterator& iterator, DD_DropMode mode, const AS_DopeSheetId& scene);

    void Start() override;
    // Pages of another depth than 24 bits are converted to 24-bit RGB; a page
    // that cannot be converted or imported is skipped.
    void AddImage(BM_UncompressedBitmap* bitmap) override;
    // Closes the undo entry, or drops it when no page was imported.
    void End() override;

private:
    CAnimationSetObj* m_animationSet;
    bool m_notify;
    AS_CellIterator& m_iterator;
    DD_DropMode m_mode;
    bool m_imported = false;
    const AS_DopeSheetId& m_scene;
};
