#pragma once

#include "AS_COVisIdx.h"
#include "DD_DropMode.h"

class AS_SPCompositionOrder;
class CAnimationSetObj;
class TL_PasteSpecialDlgIntr;

// Copy, cut and paste of levels in the camera, top and side views, through
// the exposure sheet's clipboard. A peg brings its direct drawing and media
// children along. One per scene-planning tool manager; it remembers the
// mode of the last accepted Paste Special dialog while the program runs.
class SP_CopyPaste
{
public:
    explicit SP_CopyPaste(CAnimationSetObj* set);

    // The current level is a drawing, peg or media-link level.
    bool CanCopy() const;
    bool CanCut() const;
    bool CanPaste() const;
    void Copy();
    void Cut();
    // `special` asks for the dialog's mode: with a dialog, shown first (a
    // cancel pastes nothing and keeps the mode); without one (Paste Special
    // Again) the remembered mode. `drawings` pastes the drawings themselves
    // in place of new ones. The selection is the same afterwards.
    void Paste(bool special, TL_PasteSpecialDlgIntr* dialog, bool drawings);

    // The levels copy and cut act on, sorted in composition order; false
    // when there is no current level.
    bool GetLayers(AS_COVisIdxCol& levels) const;
    // Adds `position` and the element levels directly under it.
    static void GetSubLayers(const AS_SPCompositionOrder* order, const AS_COVisIdx& position, AS_COVisIdxCol& levels);

    const DD_DropMode& GetRememberedMode() const { return m_mode; }
    bool HasRememberedMode() const { return m_remembered; }

private:
    CAnimationSetObj* m_animationSet;
    DD_DropMode m_mode;
    bool m_remembered = false;
};
