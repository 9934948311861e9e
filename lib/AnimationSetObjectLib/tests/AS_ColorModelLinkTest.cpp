#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_AnimationSetLink.h"
#include "CM_PaletteList.h"
#include "UT_UndoRedoManager.h"

#include <gtest/gtest.h>

namespace {

TEST(ASColorModelLink, PaletteListFollowsTheCurrentSetsSceneNotices)
{
    EXPECT_EQ(CM_CurrentAnimationSet(), nullptr);
    CAnimationSetObj set;
    CAnimationSetObj::s_pAS = &set;
    CDopeSheetObj* first = set.AddDopeSheet(3);
    CDopeSheetObj* second = set.AddDopeSheet(4);
    set.SetCurrentDopeSheet(first);
    {
        CM_PaletteList list(true);
        list.CreateDefaultPalette();
        ASSERT_NE(CM_CurrentAnimationSet(), nullptr);
        EXPECT_EQ(CM_CurrentAnimationSet()->GetUndoRedoManager(), set.GetUndoRedoManager());

        AS_DopeSheetUpdateData notice;
        notice.m_dopeSheet = second;
        notice.m_kind = AS_DopeSheetUpdateData::kSceneAdded;
        set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, notice);
        EXPECT_EQ(list.GetSceneStyles().count(4), 1u);

        CM_CurrentAnimationSet()->RestoreScene(4);
        EXPECT_EQ(set.GetCurrentDopeSheet(), second);
    }
    // The list stopped observing when it was destroyed.
    AS_DopeSheetUpdateData notice;
    notice.m_dopeSheet = first;
    set.GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, notice);
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace
