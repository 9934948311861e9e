/*
 * Checks that a palette list follows scene notices of the current animation set for as long as the
 * list lives. The set is made current first, then the list is created; notices sent through the
 * set's proxy add and remove scene styles, until the list is destroyed ahead of the set.
 */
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
    // The static pointer refers to a local object, so it has to be cleared before the test
    // returns.
    CAnimationSetObj::s_pAS = &set;
    CDopeSheetObj* first = new CDopeSheetObj;
    first->Initialize(3, UT_String("One"), set.GetMainPaletteList());
    set.AddDopeSheet(first, -1);
    CDopeSheetObj* second = new CDopeSheetObj;
    second->Initialize(4, UT_String("Two"), set.GetMainPaletteList());
    set.AddDopeSheet(second, -1);
    set.SetCurrentDopeSheet(first, CAnimationSetObj::kScene);
    {
        // The inner scope ends the list while the set still exists, so a further notice can be
        // sent without it.
        CM_PaletteList list(true);
        list.CreateDefaultPalette();
        ASSERT_NE(CM_CurrentAnimationSet(), nullptr);
        EXPECT_EQ(CM_CurrentAnimationSet()->GetUndoRedoManager(), set.GetUndoRedoManager());

        set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kSceneAdded, second);
        EXPECT_EQ(list.GetSceneStyles().count(4), 1u);
        // Kind 0 of another category is no scene notice for the palettes.
        set.GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kFramesDeepCopied, AS_CellIterator());
        set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kSceneRemoved, second);
        EXPECT_EQ(list.GetSceneStyles().count(4), 0u);
        set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kSceneAdded, second);

        // Id 4 belongs to the second scene; the first was current until here.
        CM_CurrentAnimationSet()->RestoreScene(4);
        EXPECT_EQ(set.GetCurrentDopeSheet(), second);
    }
    // The list stopped observing when it was destroyed.
    set.GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kSceneAdded, first);
    CAnimationSetObj::s_pAS = nullptr;
}

} // namespace
