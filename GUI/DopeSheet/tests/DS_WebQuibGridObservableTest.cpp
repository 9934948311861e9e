/*
 * Checks what observers of the grid receive for each operation. A table pairs a call with the
 * fields its notice should carry, and each row is sent through a new grid to two recorders.
 * Renaming a cell and starting a drag use other fields, so they are checked separately at the end.
 */
#include "DS_GridTestWorld.h"

#include <functional>

namespace {

using Data = DS_WebQuibGridUpdateData;

// What a notice carries, in the fields its receivers read.
struct Expected
{
    // The rows below fill these members in order and stop early where the rest keep their
    // defaults, so reordering the members would change what the rows mean.
    int code;
    int a = 0;
    int b = 0;
    // An index of -1 stands for a position the notice leaves unset, and also turns off the group
    // check for it.
    int r = -1;
    int s = -1;
    int firstFrame = 0;
    long value = 0;
};

TEST(DSGridNotices, EachOperationFillsItsFields)
{
    struct Case
    {
        const char* what;
        std::function<void(DS_WebQuibGridObservable&)> send;
        Expected expected;
    };
    // In the exposure drag row, for example, the call (2, 5, 2, 9) should arrive as r 2, s 2,
    // first frame 5 and value 9, with a and b left at 0.
    const Case cases[] = {
        {"reorder", [](auto& o) { o.WQGGridReOrder(4, 1); }, {Data::kGridReOrder, 4, 1}},
        {"selection", [](auto& o) { o.WQGSelectionChange(); }, {Data::kSelectionChange}},
        {"refresh", [](auto& o) { o.WQGRefreshList(); }, {Data::kRefreshList}},
        {"visible", [](auto& o) { o.WQLevelVisible(3); }, {Data::kLevelVisible, 3, 3}},
        {"list reorder", [](auto& o) { o.WQListReOrder(2, 5); }, {Data::kListReOrder, 2, 5}},
        {"hide", [](auto& o) { o.WQLevelHide(6); }, {Data::kLevelHide, 6, 6}},
        {"scroll to", [](auto& o) { o.WQScrollToLevel(7); }, {Data::kScrollToLevel, 7, 7}},
        {"exposure drag", [](auto& o) { o.WQGUpdateDragExposure(2, 5, 2, 9); },
            {Data::kUpdateDragExposure, 0, 0, 2, 2, 5, 9}},
        {"column width", [](auto& o) { o.WQGChangeColumnSize(3, 88); }, {Data::kChangeColumnSize, 0, 0, -1, 3, 0, 88}},
        {"drop", [](auto& o) { o.WQDropDrag(nullptr, DD_DropMode(), true, false, 4, 11); },
            {Data::kDropDrag, 0, 0, -1, 4, 0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new grid and new recorders for each row keep earlier notices out of the counts.
        DS_WebQuibGridObservable grid;
        dstest::GridRecorder first;
        dstest::GridRecorder second;
        grid.AddObserver(&first);
        grid.AddObserver(&second);
        c.send(grid);
        // An ASSERT, since the code below reads the first notice and must not run on an empty
        // list.
        ASSERT_EQ(first.m_notices.size(), 1u);
        ASSERT_EQ(second.m_notices.size(), 1u) << "every observer hears it";
        const Data& d = first.m_notices[0];
        EXPECT_EQ(d.m_code, c.expected.code);
        EXPECT_EQ(d.m_a, c.expected.a);
        EXPECT_EQ(d.m_b, c.expected.b);
        EXPECT_EQ(d.m_r.GetIndex(), c.expected.r);
        EXPECT_EQ(d.m_s.GetIndex(), c.expected.s);
        EXPECT_EQ(d.m_firstFrame, c.expected.firstFrame);
        EXPECT_EQ(d.m_value, c.expected.value);
        if (c.expected.r != -1)
            EXPECT_EQ(d.m_r.GetGroup(), AS_COVisIdx::kColumnGroup);
        if (c.expected.s != -1)
            EXPECT_EQ(d.m_s.GetGroup(), AS_COVisIdx::kColumnGroup);
    }

    DS_WebQuibGridObservable grid;
    dstest::GridRecorder recorder;
    grid.AddObserver(&recorder);
    // Both operations go through one grid, so the codes also show that the notices arrive in the
    // order sent.
    grid.WQGRenameCell(UT_String("door"), true);
    grid.WQStartDrag();
    ASSERT_EQ(recorder.Codes(), (std::vector<int> {Data::kRenameCell, Data::kStartDrag}));
    EXPECT_EQ(recorder.m_notices[0].m_text, UT_String("door"));
    EXPECT_TRUE(recorder.m_notices[0].m_renameExposure);
    // WQStartDrag takes no arguments, so the index 9 is set by the notice itself.
    EXPECT_EQ(recorder.m_notices[1].m_p.GetIndex(), 9);
    EXPECT_EQ(recorder.m_notices[1].m_q.GetIndex(), -1);
    EXPECT_TRUE(recorder.m_notices[0].m_dragObject == nullptr);
}

} // namespace
