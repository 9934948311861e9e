/*
 * Checks how XML layouts are turned into grid layouts, and that damaged input is refused. The
 * first test runs a table of cases: each view is built from its XML, the result of build() is
 * compared with the expected one, and an optional function then inspects the grid. Widgets are
 * found by the name given in the XML, and their place is read back as row, column, row span and
 * column span. The second test feeds in oversized, deeply nested and malformed views, which must
 * either be cut down to limits or make build() return false.
 */
#include "VYX_Layout.h"

#include "VYX_TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QSpacerItem>

#include <functional>

#include <gtest/gtest.h>

using vyx::test::BuiltView;

namespace {
using Cell = std::array<int, 4>;

// One row of the table. The XML is built even when failure is expected, and the check may still
// look at what was made before the failure.
struct GridCase
{
    // Shown in the trace of a failing case. One case is also recognised by the start of this text
    // further down, so changing its wording there drops the extra check on diagnostics.
    const char* what;
    QByteArray view;
    bool built;
    // Empty for cases where only the result of build() matters.
    std::function<void(const BuiltView&)> check;
};

// Gives the grid's item for a named widget, which carries the alignment that the widget itself
// doesn't know. Only direct items of the outer grid are found; for others indexOf gives -1 and the
// result is null.
QLayoutItem* ItemOf(const BuiltView& view, const char* name)
{
    const int index = view.grid()->indexOf(view.child(name));
    return index >= 0 ? view.grid()->itemAt(index) : nullptr;
}
} // namespace

TEST(Layout, GridCellsSpansStretchAlignmentAndSpacers)
{
    vyx::test::EnsureApplication();
    const std::vector<GridCase> cases {
        {"two rows of two cols",
            R"(<layout><row><col><text name="a"/></col><col><text name="b"/></col></row>
               <row><col><text name="c"/></col><col><text name="d"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 1, 1}));
                EXPECT_EQ(v.cell("b"), (Cell {0, 1, 1, 1}));
                EXPECT_EQ(v.cell("c"), (Cell {1, 0, 1, 1}));
                EXPECT_EQ(v.cell("d"), (Cell {1, 1, 1, 1}));
            }},
        {"a rowspan pushes the second row's first col",
            R"(<layout><row><col rowspan="2"><text name="a"/></col><col><text name="b"/></col></row>
               <row><col><text name="c"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 2, 1}));
                // Column 0 of row 1 is still covered by "a", which spans rows 0 and 1, so the
                // first col of that row moves on to column 1.
                EXPECT_EQ(v.cell("c"), (Cell {1, 1, 1, 1}));
            }},
        {"colspan 3 then another col",
            R"(<layout><row><col colspan="3"><text name="a"/></col><col><text name="b"/></col></row></layout>)", true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 1, 3}));
                // "a" fills columns 0 to 2, so the next free one is 3.
                EXPECT_EQ(v.cell("b"), (Cell {0, 3, 1, 1}));
            }},
        {"spans 0 and -2 count as 1",
            R"(<layout><row><col rowspan="0" colspan="-2"><text name="a"/></col><col rowspan="-2">
               <text name="b"/></col></row><row><col><text name="c"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 1, 1}));
                EXPECT_EQ(v.cell("b"), (Cell {0, 1, 1, 1}));
                // Were the -2 of "b" or the 0 of "a" used as they are, the cells below could
                // shift; counted as 1 they leave row 1 free from column 0.
                EXPECT_EQ(v.cell("c"), (Cell {1, 0, 1, 1}));
            }},
        {"rows and columns kept from stretching",
            R"(<layout><row stretchable="false"><col><text name="a"/></col><col><text name="b"/></col></row>
               <row><col><text name="c"/></col><col stretchable="false"><text name="d"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.grid()->rowStretch(0), 0);
                // A row that says nothing gets stretch 1, and only stretchable="false" gives 0.
                EXPECT_EQ(v.grid()->rowStretch(1), 1);
                EXPECT_EQ(v.grid()->columnStretch(0), 1);
                // One col is enough to hold its whole column: "d" in row 1 forbids stretching,
                // although "b" above it in the same column doesn't mention it.
                EXPECT_EQ(v.grid()->columnStretch(1), 0);
            }},
        {"center and middle centre both ways; center is no vertical word",
            R"(<layout><row><col align="center" valign="middle"><text name="a"/></col>
               <col align="center" valign="center"><text name="b"/></col><col valign="bottom" align="right">
               <text name="c"/></col><col><text name="d"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(ItemOf(v, "a")->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
                // The unknown vertical word is ignored and the horizontal part still counts, so
                // one bad attribute does not spoil the other.
                EXPECT_EQ(ItemOf(v, "b")->alignment(), Qt::AlignHCenter);
                EXPECT_EQ(ItemOf(v, "c")->alignment(), Qt::AlignRight | Qt::AlignBottom);
                // With neither attribute the alignment is empty, which in a grid layout lets the
                // widget fill its cell.
                EXPECT_EQ(ItemOf(v, "d")->alignment(), Qt::Alignment());
            }},
        {"spacer sizes and policies",
            R"(<layout><row><col><spacer width="20" hpolicy="minimum"/></col>
               <col><spacer height="7" hpolicy="maximum" vpolicy="expanding"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                // Spacers are no widgets and can't be looked up by name, so they are fetched by
                // their position.
                QSpacerItem* first = v.grid()->itemAtPosition(0, 0)->spacerItem();
                QSpacerItem* second = v.grid()->itemAtPosition(0, 1)->spacerItem();
                ASSERT_TRUE(first && second);
                // The dimension that isn't given becomes 1, here the height.
                EXPECT_EQ(first->sizeHint(), QSize(20, 1));
                EXPECT_EQ(first->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
                EXPECT_EQ(first->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
                EXPECT_EQ(second->sizeHint(), QSize(1, 7));
                EXPECT_EQ(second->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
                // This spacer names "expanding" as its vertical policy and still ends up Fixed,
                // the same as the first one, which names none.
                EXPECT_EQ(second->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
            }},
        {"negative margin and spacing become 0",
            R"(<layout margin="-3" spacing="-1"><row><col><text name="a"/></col></row></layout>)", true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.grid()->contentsMargins(), QMargins(0, 0, 0, 0));
                // To a grid layout a spacing of -1 means the style's default, so 0 shows that the
                // value was raised before it was set.
                EXPECT_EQ(v.grid()->spacing(), 0);
            }},
        {"an unknown element in the third row stops the layout there",
            R"(<layout><row><col><text name="a"/></col></row><row><col><text name="b"/></col></row>
               <row><col><gizmo/></col></row><row><col><text name="d"/></col></row></layout>)",
            false,
            [](const BuiltView& v) {
                // Rows finished before the failure stay in the grid, even though build() reports
                // false.
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 1, 1}));
                EXPECT_EQ(v.cell("b"), (Cell {1, 0, 1, 1}));
                EXPECT_EQ(v.child("d"), nullptr);
            }},
        {"comments before the content of a col",
            R"(<!-- lead --><layout><!-- x --><row><!-- y --><col><!-- z --><text name="a"/></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                EXPECT_EQ(v.cell("a"), (Cell {0, 0, 1, 1}));
            }},
        {"a col holding only a comment", R"(<layout><row><col><!-- nothing --></col></row></layout>)", false, nullptr},
        {"a row holding something else", R"(<layout><row><text name="a"/></row></layout>)", false, nullptr},
        {"a nested layout becomes a frame with the container's background",
            R"(<layout backgroundcolor="#102030"><row><col><layout><row><col><text name="inner"/></col>
               <col><text name="inner2"/></col></row></layout></col></row></layout>)",
            true,
            [](const BuiltView& v) {
                QWidget* inner = v.child("inner");
                ASSERT_TRUE(inner);
                // The inner layout needs a widget to sit on, so its children belong to a frame and
                // not directly to the view.
                auto* frame = qobject_cast<QFrame*>(inner->parentWidget());
                ASSERT_TRUE(frame);
                EXPECT_EQ(v.grid()->itemAtPosition(0, 0)->widget(), frame);
                // The nested layout names no colour itself; #102030 comes from the layout around
                // it.
                EXPECT_EQ(frame->palette().color(frame->backgroundRole()), QColor(0x10, 0x20, 0x30));
                auto* nested = qobject_cast<QGridLayout*>(frame->layout());
                ASSERT_TRUE(nested);
                EXPECT_EQ(nested->itemAtPosition(0, 1)->widget(), v.child("inner2"));
            }},
    };
    for (const GridCase& test : cases) {
        SCOPED_TRACE(test.what);
        // A new view for each case, so nothing from the previous grid can satisfy a check.
        BuiltView view;
        // Must exist before build() runs, or the messages would be missed.
        vyx::test::DiagnosticsCatcher diagnostics;
        EXPECT_EQ(view.build(test.view), test.built);
        // Calling an empty std::function throws, so cases without a check are skipped here.
        if (test.check)
            test.check(view);
        if (QByteArray(test.what).startsWith("an unknown element")) {
            EXPECT_TRUE(diagnostics.lines().contains(QStringLiteral("gizmo failed")))
                << diagnostics.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(Layout, DamagedViewsFailWithoutHugeGridsOrDeepRecursion)
{
    vyx::test::EnsureApplication();
    {
        BuiltView view;
        EXPECT_TRUE(view.build(R"(<layout><row><col rowspan="1000000000" colspan="2147483647"><text name="a"/>
            </col><col><text name="b"/></col></row></layout>)"));
        // Both spans are cut to the limit. Without it the grid would need a billion rows, and
        // adding anything to a column span of 2147483647 would overflow an int.
        EXPECT_EQ(view.cell("a"), (Cell {0, 0, VYX_Layout::kMaxSpan, VYX_Layout::kMaxSpan}));
        // The following col starts after the shortened span, not after the one written in the XML.
        EXPECT_EQ(view.cell("b")[1], VYX_Layout::kMaxSpan);
    }
    {
        // Far more nested layouts than any view has.
        QByteArray deep;
        for (int i = 0; i < 300; ++i)
            deep += "<layout><row><col>";
        deep += "<text/>";
        // Every opened tag is closed again, so the XML is well formed and the refusal must come
        // from the depth alone.
        for (int i = 0; i < 300; ++i)
            deep += "</col></row></layout>";
        BuiltView view;
        EXPECT_FALSE(view.build(deep));
    }
    {
        // Cells marching ever further right end the layout.
        QByteArray wide = "<layout><row>";
        // Each span is modest by itself, but taken as written 40 of them add up to 2560 columns.
        // The limit on a single span doesn't cover this sum.
        for (int i = 0; i < 40; ++i)
            wide += R"(<col colspan="64"><spacer/></col>)";
        wide += "</row></layout>";
        BuiltView view;
        EXPECT_FALSE(view.build(wide));
    }
    // In turn: input cut off inside a tag, no input, no root element, and bytes after the root
    // that are not valid UTF-8.
    for (const char* damaged : {"<layout><row><col><text", "", "<!-- only a comment -->", "<layout/>\xff\xfe"}) {
        BuiltView view;
        EXPECT_FALSE(view.build(damaged)) << damaged;
    }
}
