/*
 * Checks how library elements are numbered, found again and told apart by kind. A collection gives
 * each added element an id and finds an id back from a node's GUID. Elements come from a catalogue
 * node or from parts of the current animation set, so the second test needs an open project.
 */
#include "TB_TestCatalog.h"

#include "TB_ItemCol.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tbtest;

TEST(ArtLibraryItems, IdsCountFromTwoAndAreNeverReused)
{
    TB_CatalogRootNode root(UT_String(u"Library"));
    TB_ItemCol items;
    EXPECT_EQ(items.Add(TB_ItemElem(&root)), 2);
    EXPECT_EQ(items.Add(TB_ItemElem(&root)), 3);
    items.RemoveItem(2);
    // Removing an id that was never given out is ignored. The removed 2 is not handed out again
    // either, so the next element gets 4.
    items.RemoveItem(7);
    EXPECT_EQ(items.Add(TB_ItemElem()), 4);
    EXPECT_EQ(items.Find(root.GetGuid()), 3) << "the smallest id still stored";
    // This element gets 5 for the same node, yet the search must still answer 3.
    items.Add(TB_ItemElem(&root));
    EXPECT_EQ(items.Find(root.GetGuid()), 3);
    // Zero is the answer for not found, which works because numbering starts above it.
    EXPECT_EQ(items.Find(UT_Id()), 0);
    EXPECT_EQ(items.At(3).GetCatalogNode(), &root);

    // Ids not stored read as the empty element.
    for (const TB_ItemId id : {0, 2, 99}) {
        SCOPED_TRACE(id);
        const TB_ItemElem& none = items.At(id);
        EXPECT_FALSE(none.IsDrawing() || none.IsLevel() || none.IsMedia() || none.IsDopeSheet());
        EXPECT_TRUE(none.IsLocked());
        EXPECT_EQ(none.GetCatalogNode(), nullptr);
        EXPECT_EQ(none.GetDopeSheet(), nullptr);
    }
    EXPECT_NE(TB_ItemElem().GetGuid(), TB_ItemElem().GetGuid()) << "an element without node equals no id";
}

TEST(ArtLibraryItems, KindsAndEquality)
{
    CurrentProject project;
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    // The kind follows from what is filled in: level -1 leaves a scene, level 4 makes a level, and
    // adding drawing 7 to that level makes a drawing.
    const TB_ItemElem scene(set, AS_DopeSheetId(1), AS_CommonLevelId(-1));
    const TB_ItemElem level(set, AS_DopeSheetId(1), AS_CommonLevelId(4));
    const TB_ItemElem drawing(level, 7);
    const TB_ItemElem mediaA(set, AS_DopeSheetId(1), UT_Id());
    const TB_ItemElem mediaB(set, AS_DopeSheetId(1), UT_Id());
    const struct
    {
        const char* what;
        const TB_ItemElem& element;
        bool isDrawing, isLevel, isMedia, isScene;
    } cases[] = {
        {"scene", scene, false, false, false, true},
        {"level", level, false, true, false, false},
        {"drawing", drawing, true, false, false, false},
        {"media", mediaA, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.element.IsDrawing(), c.isDrawing);
        EXPECT_EQ(c.element.IsLevel(), c.isLevel);
        EXPECT_EQ(c.element.IsMedia(), c.isMedia);
        EXPECT_EQ(c.element.IsDopeSheet(), c.isScene);
        EXPECT_TRUE(c.element.IsLocked()) << "the animation's elements count as locked";
    }
    EXPECT_FALSE(level.Equal(drawing));
    EXPECT_TRUE(mediaA.Equal(mediaB)) << "the media id is not compared";

    TB_ItemCol items;
    items.Add(level);
    const TB_ItemId id = items.Add(drawing);
    // The level stored first, under 2, shares all but the drawing number and must not match, so
    // the search has to go on to 3.
    const auto found = std::find_if(items.Begin(), items.End(), TB_EqualAllId {TB_ItemElem(level, 7)});
    ASSERT_NE(found, items.End());
    EXPECT_EQ(found->first, id);
}
