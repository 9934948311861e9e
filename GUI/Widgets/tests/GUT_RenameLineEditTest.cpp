/*
 * Types into an in-place rename field with synthetic keys and checks the level's name, the
 * messages raised, the undo list and where the focus lands. The typed text runs through the field
 * to the current level, and the tests read the name back from the animation set by level id. The
 * fixture publishes its set through a global pointer and a global cell iterator, so both are
 * filled before a rename starts and emptied before the set is destroyed.
 */
#include "WidgetsTestSupport.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_RenameLineEdit.h"
#include "UT_UndoRedoManager.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int32_t kScene = 1;
constexpr int32_t kInk = 3001;
constexpr int32_t kPaper = 3002;

// A project of one scene with the levels "Ink" and "Paper", "Ink" current,
// and an exposure sheet that has the focus before a rename.
class RenameLineEditTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        auto* scene = new CDopeSheetObj;
        scene->Initialize(kScene, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(scene, -1);
        m_set.SetCurrentDopeSheet(scene, CAnimationSetObj::kScene);
        // The level added last comes first in the level tree.
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Paper"), kPaper));
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        CAnimationSetObj::s_pAS = &m_set;
        AS_GlobalCellIteratorObservable().Initialize(scene, scene->GetSPCompositionOrder());

        auto* layout = new QVBoxLayout(&m_window);
        // A plain line edit plays the exposure sheet: all it has to do is hold the focus and get
        // it back.
        m_sheet = new QLineEdit(&m_window);
        layout->addWidget(m_sheet);
        m_edit = new GUT_RenameLineEdit(&m_window, QStringLiteral("rename"));
        // Qt gives keyboard focus only inside the active window, so the focus checks need this. A
        // failure here makes the test body be skipped, while TearDown still runs.
        ASSERT_TRUE(guttest::ShowActive(m_window));
        m_sheet->setFocus();
    }
    void TearDown() override
    {
        // Both globals outlive the fixture. Its members are destroyed after TearDown, so the
        // pointers into m_set have to go first.
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
        GuiTest::TearDown();
    }

    AS_DopeSheetLevelObj* Current() { return AS_GlobalCellIteratorObservable().GetCurrentLevelPtr(); }
    UT_String Name(int32_t id) { return m_set.GetDopeSheet(kScene)->GetLevelPtr(id)->GetLevelName(); }
    // Opens the field on the current level's name and types `text` over it.
    void Type(const QString& text)
    {
        m_edit->Activate(Current()->GetLevelName());
        QTest::keyClicks(m_edit, text);
    }

    widgetstest::Resources m_resources;
    // Members are destroyed in reverse order: the window with its child widgets first, then the
    // set, then the setter, and only then the handler whose address the setter took.
    RecordingHandler m_handler;
    UT_MsgHandlerSetter m_setter {&m_handler};
    CAnimationSetObj m_set;
    QWidget m_window;
    QLineEdit* m_sheet = nullptr;
    GUT_RenameLineEdit* m_edit = nullptr;
};

} // namespace

TEST_F(RenameLineEditTest, NamesAreCheckedBeforeTheUndoableRename)
{
    ASSERT_NE(Current(), nullptr);
    ASSERT_EQ(Current()->GetLevelId(), kInk);
    struct Case
    {
        const char* typed;
        const char* warning; // none when the rename goes through
        const char* result;
    };
    // The name is trimmed first, so blanks alone count as no name. The clash check ignores case:
    // "PAPER" collides with "Paper", but "INK" passes because the level it resembles is the one
    // being renamed.
    const Case cases[] = {
        {"  Blue Sky ", nullptr, "Blue Sky"},
        {"PAPER", "IDS_RENAME_ELEMENT_ERROR", "Ink"},
        {"INK", nullptr, "INK"},
        {"   ", "IDS_CELL_NAME_0", "Ink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The handler lives for the whole test, so a warning of an earlier case would spoil the
        // count of one below.
        m_handler.m_messages.clear();
        Type(Q(c.typed));
        QTest::keyClick(m_edit, Qt::Key_Return);
        EXPECT_EQ(Name(kInk), UT_String(c.result));
        EXPECT_EQ(Name(kPaper), UT_String("Paper"));
        if (c.warning) {
            ASSERT_EQ(m_handler.m_messages.size(), 1u);
            EXPECT_EQ(m_handler.m_messages[0].type, UT_MessageHandler::kWarning);
            EXPECT_EQ(m_handler.m_messages[0].title, UT_String("IDS_DS_ERROR"));
            EXPECT_EQ(m_handler.m_messages[0].text, UT_String(c.warning));
            // Still open on the old name, for another try or Escape.
            EXPECT_TRUE(m_edit->IsActive());
            EXPECT_TRUE(m_edit->isVisible());
            EXPECT_EQ(m_edit->text(), Q("Ink"));
            EXPECT_TRUE(m_edit->hasFocus());
            EXPECT_EQ(m_edit->selectedText(), Q("Ink"));
            QTest::keyClick(m_edit, Qt::Key_Escape);
        } else {
            EXPECT_TRUE(m_handler.m_messages.empty());
            EXPECT_EQ(m_set.GetUndoRedoManager()->GetUndoLabel(), UT_String("IDS_RENAME_ELEMENT"));
            // Undo also restores "Ink" for the next case; refused names never changed it. Each
            // case thus starts from the same project.
            ASSERT_TRUE(m_set.GetUndoRedoManager()->Undo());
            EXPECT_EQ(Name(kInk), UT_String("Ink"));
        }
        EXPECT_FALSE(m_edit->IsActive());
        EXPECT_FALSE(m_edit->isVisible());
        EXPECT_TRUE(m_sheet->hasFocus());
    }
}

TEST_F(RenameLineEditTest, SameNameOrEscapeChangesNothing)
{
    Type(Q("Ink"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    EXPECT_FALSE(m_edit->isVisible());
    // Adding the levels in SetUp leaves no undo entry, so an empty list shows that no rename was
    // recorded.
    EXPECT_TRUE(m_set.GetUndoRedoManager()->IsUndoListEmpty());

    Type(Q("Other"));
    QTest::keyClick(m_edit, Qt::Key_Escape);
    EXPECT_FALSE(m_edit->isVisible());
    EXPECT_TRUE(m_sheet->hasFocus());
    EXPECT_EQ(Name(kInk), UT_String("Ink"));
    EXPECT_TRUE(m_set.GetUndoRedoManager()->IsUndoListEmpty());
    EXPECT_TRUE(m_handler.m_messages.empty());
}

TEST_F(RenameLineEditTest, FieldRefusesLongNamesAndForbiddenCharacters)
{
    m_edit->Activate(UT_String(""));
    // 26 letters are typed and the first 20 stay, "a" to "t".
    QTest::keyClicks(m_edit, Q("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(m_edit->text(), Q("abcdefghijklmnopqrst"));
    m_edit->clear();
    // Ten forbidden characters separate eleven letters. Only the letters arrive, and eleven is
    // below the limit of 20, so the length rule plays no part here.
    QTest::keyClicks(m_edit, Q("a.b*c/d\\e<f>g:h?i\"j|k"));
    EXPECT_EQ(m_edit->text(), Q("abcdefghijk"));
    QTest::keyClick(m_edit, Qt::Key_Escape);
}

TEST_F(RenameLineEditTest, LosingTheFocusCommitsLikeReturn)
{
    Type(Q("Sky"));
    m_sheet->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Name(kInk), UT_String("Sky"));
    EXPECT_FALSE(m_edit->isVisible());
}
