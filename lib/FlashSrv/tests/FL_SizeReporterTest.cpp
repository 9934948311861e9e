/*
 * Checks the size report, a tree of items that collects bits for parts of a movie, and the colour
 * transform built by FL_Info. An item's code is its index in creation order, and AddItem takes the
 * parent's code, so parents are added before their children. ReportBits then charges a code and
 * passes the amount up through its ancestors. Sorting rearranges the items and so changes what the
 * codes mean.
 */
#include "FL_SizeReporter.h"
#include "FL_Info.h"
#include "FlashSrvTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<std::pair<std::string, unsigned>> NamesAndParents(const FL_SizeReporter& report)
{
    std::vector<std::pair<std::string, unsigned>> out;
    for (auto it = report.BeginItems(); it != report.EndItems(); ++it)
        out.emplace_back(it->GetName().utf8(), it->GetParent());
    return out;
}
} // namespace

TEST(FL_SizeReporter, FreshReportHasTheOtherItemAndTheNoHeaderText)
{
    FL_SizeReporter report(flTestExport());
    ASSERT_EQ(report.GetItemCount(), 1u);
    // Item 0 exists from the start, so the first code AddItem hands out is 1, and a parent of 0
    // puts an item at the top level.
    EXPECT_EQ(report.BeginItems()->GetName().utf8(), "Other (header, definitions and tags)");
    EXPECT_EQ(report.GetHeader().utf8(), "No size report header.");
    EXPECT_EQ(report.GetTotalSize(), 0u);

    // The first added line replaces the default text, later ones are appended, and each ends in CR
    // LF.
    report.AddHeader(UT_String("a"));
    report.AddHeader(UT_String("b"));
    EXPECT_EQ(report.GetHeader().utf8(), "a\r\nb\r\n");
}

TEST(FL_SizeReporter, BitsGoToTheItemItsAncestorsAndTheTotalOnly)
{
    FL_SizeReporter report(flTestExport());
    // The codes come out as scene 1, level 2, shape 3 and frame 4, with level and frame both below
    // scene.
    const unsigned scene = report.AddItem(UT_String("scene"), 0);
    const unsigned level = report.AddItem(UT_String("level"), scene);
    const unsigned shape = report.AddItem(UT_String("shape"), level);
    const unsigned frame = report.AddItem(UT_String("frame"), scene);
    report.ReportBits(frame, 10);
    report.ReportBits(shape, 7);
    report.ReportBits(0, 3);

    std::vector<uint32_t> bits;
    for (auto it = report.BeginItems(); it != report.EndItems(); ++it)
        bits.push_back(it->GetBitCount());
    // The 7 bits of the shape also count for level and scene, and the 10 of the frame for scene,
    // which makes 17 there. Item 0 keeps only its own 3 although the scene names it as parent, so
    // the total is 3 + 17 = 20.
    EXPECT_EQ(bits, (std::vector<uint32_t> {3, 17, 7, 7, 10}));
    EXPECT_EQ(report.GetTotalSize(), 20u);
    EXPECT_EQ(report.GetItemLevel(*(report.BeginItems() + shape)), 3);
    EXPECT_EQ(report.GetItemLevel(*(report.BeginItems() + scene)), 1);

    // A code never handed out is only counted in the total.
    report.ReportBits(99, 5);
    EXPECT_EQ(report.GetTotalSize(), 25u);
}

TEST(FL_SizeReporter, OverrideAnswersItselfAndAddsNothing)
{
    FL_SizeReporter report(flTestExport());
    const unsigned sprite = report.AddItem(UT_String("sprite"), 0);
    report.SetCostCodeOverride(sprite);
    // While the override is set, AddItem returns its code whatever name or parent is passed, so
    // the cost of nested content lands on the sprite. No code is used up: after clearing, the next
    // one is 2.
    EXPECT_EQ(report.AddItem(UT_String("inside"), sprite), sprite);
    EXPECT_EQ(report.AddItem(UT_String("other"), 0), sprite);
    EXPECT_EQ(report.GetItemCount(), 2u);
    report.ClearCostCodeOverride();
    EXPECT_EQ(report.AddItem(UT_String("after"), 0), 2u);
}

TEST(FL_SizeReporter, SortPutsItemsInTreeOrderAndRenumbersParents)
{
    FL_SizeReporter report(flTestExport());
    // The codes are A 1, L 2, B 3 and F 4, with L and F below A.
    report.AddItem(UT_String("A"), 0);
    report.AddItem(UT_String("L"), 1);
    report.AddItem(UT_String("B"), 0);
    report.AddItem(UT_String("F"), 1);
    report.ReportBits(4, 8);
    report.AddHeader(UT_String("h"));

    // A copy is sorted because sorting moves items to new indices: F goes from 4 to 3. Codes
    // handed out earlier stay valid for the original.
    FL_SizeReporter copy(report);
    copy.SortItems();
    EXPECT_TRUE(copy.IsSorted());
    // Children follow their parent directly, and siblings keep the order they were added in: L
    // before F, and A before B.
    const std::vector<std::pair<std::string, unsigned>> expected {
        {"Other (header, definitions and tags)", 0}, {"A", 0}, {"L", 1}, {"F", 1}, {"B", 0}};
    EXPECT_EQ(NamesAndParents(copy), expected);
    EXPECT_EQ((copy.BeginItems() + 3)->GetBitCount(), 8u);
    EXPECT_EQ((copy.BeginItems() + 1)->GetBitCount(), 8u);
    EXPECT_EQ(copy.GetHeader().utf8(), "h\r\n");
    // The original keeps creation order.
    EXPECT_FALSE(report.IsSorted());
    EXPECT_EQ((report.BeginItems() + 3)->GetName().utf8(), "B");
}

TEST(FL_Info, ColourTransformScalesMultipliersAndTruncatesTo16Bits)
{
    struct Case
    {
        float multiplier;
        float offset;
        short expectedMultiply;
        short expectedAdd;
    };
    // A multiplier of 1.0 becomes 256, and offsets lose their fraction towards zero, so 12.9 gives
    // 12 and -12.9 gives -12. Larger values keep only their low 16 bits: 128 * 256 = 32768 wraps
    // to -32768, and 65541 leaves 5.
    const Case cases[] = {
        {0.5f, 12.9f, 128, 12},
        {1.0f, -12.9f, 256, -12},
        {128.0f, 65536.0f + 5.0f, short(int16_t(uint16_t(32768))), 5},
        {0.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        const float offsets[4] = {c.offset, 0, 0, 0};
        // Channels 0 and 3 get the tested multiplier and the two between stay at 1, so a mix-up of
        // channels would show.
        const float multipliers[4] = {c.multiplier, 1, 1, c.multiplier};
        FL_Info info(offsets, multipliers, VS_Matrix::CreateIdentity(), nullptr, AS_DopeSheetId(3), 2, 0, nullptr);
        const flaColorXForm x = info.GetFlaColorTransform();
        EXPECT_EQ(x.Multiply(0), c.expectedMultiply) << c.multiplier;
        EXPECT_EQ(x.Multiply(1), 256);
        EXPECT_EQ(x.Multiply(3), c.expectedMultiply);
        EXPECT_EQ(x.Add(0), c.expectedAdd) << c.offset;
    }
}
