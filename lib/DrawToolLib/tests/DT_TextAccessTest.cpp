/*
 * Tests text editing from clicks and keys in the view down to the text layer and the undo list.
 * Most tests click to make a new text object, type into it, and then compare its text, its raw
 * bytes, the clipboard or the number of undo steps. That number is found by undoing everything and
 * redoing it, so the layer is fetched again afterwards instead of being kept. Other tests call the
 * text access directly, for hit tests and for the cleaning of inserted text.
 */
#include "DT_SwapTextLayerCommand.h"
#include "DT_TextTestWorld.h"
#include "GR_Matrix2x3.h"

#include <QKeyEvent>

#include <random>
#include <string>
#include <vector>

namespace {

// Undoes every step, counting them, and redoes them all again.
int CountSteps(UT_UndoRedoManager& undo)
{
    int steps = 0;
    // Stops at an empty list or at a step that refuses to run; such a step is not counted, so the
    // loop below redoes exactly what was undone.
    while (!undo.IsUndoListEmpty() && undo.Undo())
        ++steps;
    for (int i = 0; i < steps; ++i)
        undo.Redo();
    return steps;
}

} // namespace

// A new text object, typed into through the view.
class DT_TextAccessTest : public DT_TextTest
{
protected:
    // With an empty string only the click's object is made. A failed ASSERT leaves this helper and
    // not the test that called it.
    void NewObject(const char* text)
    {
        Click(QPoint(50, 100));
        ASSERT_TRUE(Tool().isTyping());
        Type(text);
    }
};

TEST_F(DT_TextAccessTest, ATypingRunIsOneUndoStepUntilACaretKey)
{
    NewObject("abc");
    EXPECT_EQ(Text(), u"abc");
    const int before = CountSteps(Undo());
    Key(Qt::Key_Left);
    EXPECT_EQ(CountSteps(Undo()), before) << "a caret key records nothing";
    Type("d");
    EXPECT_EQ(Text(), u"abdc");
    EXPECT_EQ(CountSteps(Undo()), before + 1) << "typing after the caret moved opens a new step";

    // The first undo takes the d alone, the second a, b and c together; the object itself stays,
    // with an empty text.
    Undo().Undo();
    EXPECT_EQ(TextOf(TopLayer()), u"abc");
    Undo().Undo();
    EXPECT_EQ(TextOf(TopLayer()), u"") << "one step took back the whole run";
}

TEST_F(DT_TextAccessTest, KeysOfTheTable)
{
    NewObject("ab");
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    Key(Qt::Key_Enter);
    Type("c");
    // The layer keeps a tab as spaces.
    EXPECT_EQ(Text(), u"ab    \r\rc");
    // Backspace takes the c. Home must lead to the start of the whole text and not of the empty
    // last line, since Delete then takes the a.
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), u"b    \r\r");
    Key(Qt::Key_End);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(std::abs(TopLayer()->getSelectionCnt()), 2);
    // Keys that do nothing leave the layer alone.
    const std::vector<uint8_t> bytes = TopLayer()->getStreamBytes();
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Up, Qt::Key_Down, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        Key(key);
    EXPECT_EQ(TopLayer()->getStreamBytes(), bytes);
    EXPECT_EQ(std::abs(TopLayer()->getSelectionCnt()), 2);
}

TEST_F(DT_TextAccessTest, PastingTwiceRecordsTwoSteps)
{
    NewObject("x");
    Key(Qt::Key_Left);
    const int before = CountSteps(Undo());
    // The CR LF pair and the single LF each turn into one 13, the 0x01 goes, and the tab becomes
    // four spaces. The second paste lands behind the first, and both stand before the x because of
    // the Left key.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\nc\x01\td"));
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"a\rb\rc    da\rb\rc    dx") << "line ends become 13, other controls go";
    EXPECT_EQ(CountSteps(Undo()), before + 2);
    Undo().Undo();
    EXPECT_EQ(TextOf(TopLayer()), u"a\rb\rc    dx");
}

TEST_F(DT_TextAccessTest, CutTakesTheSelectionOnly)
{
    NewObject("hello");
    Key(Qt::Key_Left);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const int before = CountSteps(Undo());
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"hello");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(CountSteps(Undo()), before) << "nothing selected, nothing recorded";

    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"heo");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ll"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("heo"));
}

TEST_F(DT_TextAccessTest, UndoAndRedoKeysWhileTyping)
{
    NewObject("ab");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(TopLayer()), u"");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TextOf(TopLayer()), u"ab");
    // Typing after an undo records its own step.
    Key(Qt::Key_Z, Qt::ControlModifier);
    // The last undo must lead back to the empty text and not to "ab", which shows that the c
    // stands on its own.
    Type("c");
    EXPECT_EQ(TextOf(TopLayer()), u"c");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(TopLayer()), u"");
}

// Characters beyond the first plane and composed input arrive whole.
TEST_F(DT_TextAccessTest, WholeCharactersAreTyped)
{
    NewObject("");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two units
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
    QCoreApplication::sendEvent(m_view.get(), &press);
    // The e and the combining accent stay two units and are not merged into the single U+00E9
    // typed after them; with the two units of the emoji the text has five.
    Commit(QStringLiteral("e\u0301"));
    QKeyEvent acute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00E9"));
    QCoreApplication::sendEvent(m_view.get(), &acute);
    EXPECT_EQ(Text(), u"\U0001F600e\u0301\u00E9");
}

TEST(DT_TextAccessCleanText, TypedAndPastedText)
{
    struct Case
    {
        std::u16string in;
        bool taken;
        std::u16string out;
    };
    // Each line end comes out as one 13, so two CR LF pairs give two, and the other controls
    // except the tab are dropped. Half of a surrogate pair without its partner refuses the whole
    // text instead of being dropped. The length limit is inclusive: kMaxInsertUnits units pass and
    // one more does not. The string with the zero is given its length, 4, since it would end at
    // the zero otherwise.
    const Case cases[] = {
        {u"plain", true, u"plain"},
        {u"a\r\nb", true, u"a\rb"},
        {u"a\nb\rc", true, u"a\rb\rc"},
        {u"a\r\n\r\nb", true, u"a\r\rb"},
        {u"tab\there", true, u"tab\there"},
        {std::u16string(u"n\0ul", 4), true, u"nul"},
        {u"\x01\x1b\x7f\x85\x9f", true, u""},
        {u"\U0001F600", true, u"\U0001F600"},
        {u"\xD83D", false, u""},
        {u"a\xDE00", false, u""},
        {u"\xDE00\xD83D", false, u""},
        {u"\xD83Dx", false, u""},
        {std::u16string(DT_TextAccess::kMaxInsertUnits, u'a'), true,
            std::u16string(DT_TextAccess::kMaxInsertUnits, u'a')},
        {std::u16string(DT_TextAccess::kMaxInsertUnits + 1, u'a'), false, u""},
    };
    for (const Case& c : cases) {
        UT_String out;
        EXPECT_EQ(DT_TextAccess::CleanText(UT_String(c.in), out), c.taken) << c.in.size();
        EXPECT_EQ(std::u16string(out), c.out) << c.in.size();
    }
}

TEST_F(DT_TextAccessTest, BadClipboardsChangeNothing)
{
    NewObject("keep");
    Key(Qt::Key_Left);
    const int before = CountSteps(Undo());
    const std::vector<uint8_t> bytes = TopLayer()->getStreamBytes();
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("tail");
    // An empty clipboard is passed over in silence, while the lone half and the text that is one
    // unit too long are each reported, which makes two messages for three pastes.
    for (const QString& text : {QString(), lone, QString(int(DT_TextAccess::kMaxInsertUnits) + 1, QChar(u'x'))}) {
        QGuiApplication::clipboard()->setText(text);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TopLayer()->getStreamBytes(), bytes);
    }
    EXPECT_EQ(CountSteps(Undo()), before);
    EXPECT_EQ(m_messages.m_types.size(), 2u) << "both refusals are reported";
}

// Arbitrary UTF-16 on the clipboard: the layer stays readable, and one
// undo gives back its exact bytes.
TEST_F(DT_TextAccessTest, ArbitraryPastesUndoExactly)
{
    NewObject("seed text");
    Key(Qt::Key_Left);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, 49);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    int undone = 0;
    for (int round = 0; round < 150; ++round) {
        std::u16string text;
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            // Of the 50 values, 2 give a lone half, 6 a whole pair, 8 a control character and 34 a
            // unit from the whole range.
            const int kind = pick(random);
            if (kind == 0) {
                text += char16_t(0xD800 + unit(random) % 0x400); // alone
            } else if (kind == 1) {
                text += char16_t(0xDC00 + unit(random) % 0x400);
            } else if (kind < 8) {
                text += char16_t(0xD800 + unit(random) % 0x400);
                text += char16_t(0xDC00 + unit(random) % 0x400);
            } else if (kind < 16) {
                text += char16_t(unit(random) % 0x20);
            } else {
                char16_t c = char16_t(unit(random));
                // About one unit in 32 would be a lone half here and have the paste refused;
                // replacing those leaves lone halves to the first two kinds.
                text += c >= 0xD800 && c < 0xE000 ? u'?' : c;
            }
        }
        const std::vector<uint8_t> before = TopLayer()->getStreamBytes();
        QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
        m_messages.m_types.clear();
        Key(Qt::Key_V, Qt::ControlModifier);
        GR_TextLayer* layer = TopLayer();
        ASSERT_NE(layer, nullptr);
        // Selecting is done on a copy, because it would otherwise change the layer that is
        // compared and pasted into.
        GR_TextLayer readable(*layer);
        readable.selectAll();
        const std::u16string shown = readable.getSelectedText();
        for (char16_t c : shown)
            ASSERT_TRUE(c >= 0x20 || c == u'\t' || c == u'\r') << round;
        // A refused or empty paste records no step, so an undo here would take back an earlier
        // round.
        if (layer->getStreamBytes() == before)
            continue;
        Undo().Undo();
        ASSERT_EQ(TopLayer()->getStreamBytes(), before) << round;
        ++undone;
        // Back where the next paste goes, typing again.
        Undo().Redo();
        ASSERT_TRUE(Tool().isTyping()) << "the step gave back the tool's typing state";
        Key(Qt::Key_Left);
    }
    // A text of 20 picks is free of lone halves with a chance of about 0.96 to the 20th, or 0.44,
    // so many rounds are skipped; the bound makes sure that enough pastes were really undone.
    EXPECT_GT(undone, 60);
}

TEST_F(DT_TextAccessTest, PropertyChangesAreRecordedByTheirRules)
{
    struct Case
    {
        int code;
        bool flag;
        bool selection;
        bool recorded;
    };
    // A step needs the flag in each case. The character property 3 also needs a selection, while
    // the paragraph property 6 does not; 0 covers both sorts and still records nothing without a
    // selection.
    const Case cases[] = {
        {3, true, false, false}, // bold at the caret alone
        {3, true, true, true}, {3, false, true, false}, {6, true, false, true}, // a paragraph property with the flag
        {6, false, false, false}, {0, true, false, false}, // all, with character properties
        {0, true, true, true}, {7, true, false, false}, // no property: no step, whatever the flag
    };
    NewObject("word");
    OB_FontProperties& shared = FUI_GlobalFontPropObservable().GetFontProperties();
    for (const Case& c : cases) {
        Key(c.selection ? Qt::Key_Home : Qt::Key_End);
        if (c.selection)
            Key(Qt::Key_End, Qt::ShiftModifier);
        shared.m_bold = !shared.m_bold;
        shared.m_alignment = shared.m_alignment == 1 ? 2 : 1;
        const int before = CountSteps(Undo());
        FUI_GlobalFontPropObservable().UpdateAllObserver(nullptr, OB_FontPropUpdateData {c.code, c.flag});
        EXPECT_EQ(CountSteps(Undo()), before + (c.recorded ? 1 : 0)) << c.code << c.flag << c.selection;
        // Also checked with the flag off: the alignment then reaches the layer although no step is
        // recorded.
        if (c.code == 6)
            EXPECT_EQ(unsigned(TopLayer()->getAlignment()), shared.m_alignment);
    }
}

TEST_F(DT_TextAccessTest, TheFontPanelHearsTheCaretFormat)
{
    struct Panel : FUI_FontPropObserverInterface
    {
        void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override
        {
            codes.push_back(data.m_property);
            bold = FUI_GlobalFontPropObservable().GetFontProperties().m_bold;
        }
        std::vector<int> codes;
        bool bold = false;
    } panel;
    FUI_GlobalFontPropObservable().AddObserver(&panel);
    NewObject("ab");
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    FUI_GlobalFontPropObservable().GetFontProperties().m_bold = true;
    FUI_GlobalFontPropObservable().UpdateAllObserver(nullptr, OB_FontPropUpdateData {3, true});
    // Drops the notices from typing and from making the text bold, so that only the two caret
    // moves below are judged.
    panel.codes.clear();
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    FUI_GlobalFontPropObservable().RemoveObserver(&panel);
    ASSERT_FALSE(panel.codes.empty());
    EXPECT_EQ(panel.codes.back(), 0);
    EXPECT_TRUE(panel.bold) << "the caret stands after a bold character";
}

// Three boxes: two overlapping, one turned by 45 degrees.
TEST_F(DT_TextAccessTest, HitTestsFindTheTopmostBoxAndRespectRotation)
{
    bool existed = false;
    m_manager->LoadDrawingObj(&existed);
    DT_TextAccess& access = Access();
    GR_TextNode* lower = access.CreateNewTextObject({0, 0}, {}, false, nullptr, {});
    access.ManageKeyboardInput(PL_Keyboard::Key('W'), UT_String(u"WWWW"));
    GR_TextNode* upper = access.CreateNewTextObject({100, 0}, {}, false, nullptr, {});
    access.ManageKeyboardInput(PL_Keyboard::Key('W'), UT_String(u"WWWW"));
    ASSERT_TRUE(lower && upper);
    GR_Point2d lowerBox[4], upperBox[4];
    lower->m_textLayer->getTransfoBox(lowerBox);
    upper->m_textLayer->getTransfoBox(upperBox);
    // The middle of the overlap: x lies halfway between the left edge of the upper box and the
    // right edge of the lower one, y at half the height.
    const GR_Point2d shared {(upperBox[0].m_x + lowerBox[1].m_x) / 2, (lowerBox[0].m_y + lowerBox[3].m_y) / 2};
    ASSERT_TRUE(DT_TextAccess::pointIsInsideBox(shared, lowerBox));
    ASSERT_TRUE(DT_TextAccess::pointIsInsideBox(shared, upperBox));
    access.SetCurrentTextLayer(nullptr);
    EXPECT_TRUE(access.PointIsOnText(shared, true));
    EXPECT_EQ(access.GetCurrentTextLayer(), upper->m_textLayer);

    GR_TextNode* turned = access.CreateNewTextObject({0, 5000}, {}, false, nullptr, {});
    access.ManageKeyboardInput(PL_Keyboard::Key('W'), UT_String(u"WWWWWWWW"));
    GR_Point2d corners[4];
    turned->m_textLayer->getTransfoBox(corners);
    const GR_Point2d centre {(corners[0].m_x + corners[2].m_x) / 2, (corners[0].m_y + corners[2].m_y) / 2};
    // Turned about its centre: to the origin, round, and back.
    const GR_Matrix2x3 turn = GR_Matrix2x3::CreateTranslate(GR_Vector2d {-centre.m_x, -centre.m_y})
        * GR_Matrix2x3::CreateRotate(M_PI / 4) * GR_Matrix2x3::CreateTranslate(GR_Vector2d {centre.m_x, centre.m_y});
    turned->m_textLayer->applyTransform(turn);
    turned->m_textLayer->getTransfoBox(corners);
    double minX = corners[0].m_x, minY = corners[0].m_y;
    for (const GR_Point2d& c : corners) {
        minX = std::min(minX, c.m_x);
        minY = std::min(minY, c.m_y);
    }
    // The turned box touches its bounds only at its corners, which leaves a free triangle at each
    // corner of the bounds. The box edge there is half a box side away from the corner, and this
    // point about 7 (5 times the root of 2), so it misses the box as long as that side is longer
    // than about 14.
    const GR_Point2d inBoundsOnly {minX + 5, minY + 5};
    access.SetCurrentTextLayer(nullptr);
    EXPECT_FALSE(access.PointIsOnText(inBoundsOnly, true));
    EXPECT_EQ(access.GetCurrentTextLayer(), nullptr);
    EXPECT_TRUE(access.PointIsOnText(centre, true));
    EXPECT_EQ(access.GetCurrentTextLayer(), turned->m_textLayer);
}

TEST_F(DT_TextAccessTest, EscapeOnAnEmptyNewObjectRemovesItWithItsOwnStep)
{
    Click(QPoint(50, 100));
    ASSERT_EQ(TextCount(), 1);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Tool().isTyping());
    EXPECT_EQ(TextCount(), 0);
    // The removal is a step of its own and does not withdraw the creation, so undoing it brings
    // the empty object back.
    EXPECT_EQ(std::u16string(Undo().GetUndoLabel()), u"Delete Text Object");
    Undo().Undo();
    EXPECT_EQ(TextCount(), 1);
    EXPECT_EQ(Text(), u"");
}

// Undo replaced the text node while the access kept the old layer: the
// position that no longer leads to a node leaves no layer current.
TEST_F(DT_TextAccessTest, ALayerGoneWithItsNodeIsNotCurrent)
{
    NewObject("gone");
    // The application no longer has the tools current: nothing resets them.
    m_application.m_toolManager = nullptr;
    DT_TextAccess& access = Access();
    ASSERT_NE(access.GetCurrentTextLayer(), nullptr);
    while (TextCount() > 0 && Undo().Undo()) { }
    ASSERT_EQ(TextCount(), 0);
    access.UpdateCurrentTextLayer(false);
    EXPECT_EQ(access.GetCurrentTextLayer(), nullptr);
    // Typing without a current layer must neither fail nor make a new object.
    access.ManageKeyboardInput(PL_Keyboard::Key('x'), UT_String(u"x"));
    EXPECT_EQ(TextCount(), 0);
}
