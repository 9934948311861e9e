/*
 * Runs the tool manager's cut, copy, paste and selection storing against a select tool that
 * records what it is asked to do. The fixture rebuilds the manager so that its select tool is a
 * ClipTool, then puts one layer with one stroke into the drawing. ClipTool writes the number 42 as
 * its record, while Offer puts the number 7 on the clipboard, so a pasted value tells where it
 * came from. The last test drives the same commands by key through the view.
 */
#include "DT_DrawingFixture.h"

#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_Selection.h"
#include "GUT_CmdUI.h"
#include "PL_Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

using dttest::Describe;

// The select tool as the edit commands see it: its selection is the
// painted-zone selection and its clipboard record one number.
class ClipTool : public DT_RecordingTool
{
public:
    using DT_RecordingTool::DT_RecordingTool;

    // The selection is read from the context on each call and not kept in the tool, so the tool
    // and the manager's GetSelection can't disagree.
    bool SelectionExist() const override { return !SafeSelectionForDrawing(m_context).Empty(); }
    void SetEmptySelection() override { SafeSelectionForDrawing(m_context).Clear(); }
    bool SelectAll() override
    {
        const GR_VectorDrawingObj* drawing = SafeCurrentDrawingAccess(m_context).GetCurrentDrawing();
        // GetLayerAt gives null past the top layer, which ends the loop. Without a vector drawing
        // nothing is added.
        for (unsigned i = 0; drawing && drawing->GetLayerAt(i); ++i)
            SafeSelectionForDrawing(m_context).GetPaintedZoneSelection().AddToSelection(*drawing->GetLayerAt(i));
        return true;
    }
    void SerializeToStore(CPersistentStore& store) override { store << int32_t(42); }
    bool AddFromStore(CPersistentStore& store) override
    {
        // Reads back exactly the one int32_t that SerializeToStore writes. The store's version is
        // kept beside it, as it shows which clipboard format was pasted.
        int32_t value = 0;
        store >> value;
        m_pasted.emplace_back(value, store.GetFileVersion());
        return true;
    }
    void DeleteSelection(const UT_String& label) override
    {
        // Only the label is recorded and the selection emptied. The strokes stay in the drawing,
        // so a cut in these tests doesn't change it.
        m_deleted.push_back(label);
        SetEmptySelection();
    }

    std::vector<std::pair<int32_t, int32_t>> m_pasted;
    std::vector<UT_String> m_deleted;
};

class DTEditCommands : public DT_ManagerTest
{
protected:
    DTEditCommands()
    {
        // The manager again, its select tool a clipboard tool.
        m_view.reset();
        // The view and the twin both point at the old manager, so the view is destroyed and the
        // twin's pointer cleared before the manager goes.
        m_twin.SetTwinToolManager(nullptr);
        m_manager.reset();
        // Set before the new manager is constructed, so that its tools come from this factory.
        DT_DrawingToolManager::SetToolFactory([this](Tool id, int type, DT_ToolContext& context) {
            std::unique_ptr<DT_RecordingTool> tool;
            if (id == Tool::kSelectTool)
                tool = std::make_unique<ClipTool>(context, 0x1F, true);
            else
                tool = std::make_unique<DT_RecordingTool>(context, 0, false);
            // The map keeps a plain pointer for ToolOf, while ownership passes to the caller. An
            // entry is valid only as long as that tool lives.
            m_tools[{type, int(id)}] = tool.get();
            return tool;
        });
        m_manager = std::make_unique<DT_DrawingToolManager>(&m_set);
        m_view = std::make_unique<DT_TestCanvasView>(m_manager.get());
        m_manager->SetDrawingView(m_view.get());
        m_application.m_focusView = m_view.get();
        m_manager->SetTwinToolManager(&m_twin);
        m_twin.SetTwinToolManager(m_manager.get());
        Notice();
        m_manager->SetCurrentToolManager(true);
        m_manager->SelectTool(Tool::kBrushTool);
        dttest::PutLayer(Drawing(), {0, 0}, 1);
        // The clipboard belongs to the application and outlives a test, so content left by an
        // earlier one is removed.
        QGuiApplication::clipboard()->clear();
    }

    GR_VectorDrawingObj& Drawing()
    {
        // Casting to a reference throws if the drawing in frame 0 isn't a vector drawing, so a
        // wrong set-up fails here.
        return dynamic_cast<GR_VectorDrawingObj&>(*Level(kInk).GetDrawing(0u)->GetDrawingObj());
    }
    // The unchecked cast relies on the factory above, which makes a ClipTool for kSelectTool.
    ClipTool& Select() { return static_cast<ClipTool&>(*ToolOf(Tool::kSelectTool)); }
    DT_Selection& Selection() { return m_manager->GetSelection(); }
    // Puts the same record under each format: one byte of value 1, then the int32_t 7 in the
    // machine's byte order. With equal contents, only the store version tells which format a paste
    // took.
    static void Offer(std::initializer_list<const char*> formats)
    {
        auto content = std::make_unique<QMimeData>();
        for (const char* format : formats) {
            QByteArray bytes(1, char(1));
            const int32_t value = 7;
            bytes.append(reinterpret_cast<const char*>(&value), 4);
            content->setData(QString::fromLatin1(format), bytes);
        }
        // The clipboard takes ownership of the data, hence the release.
        QGuiApplication::clipboard()->setMimeData(content.release());
    }
};

TEST_F(DTEditCommands, CutCopiesDeletesThroughTheSelectToolAndRenewsThePasteId)
{
    m_manager->selectAll();
    ASSERT_FALSE(Selection().Empty());
    // Both values are taken after selectAll and just before the cut, so the later comparisons show
    // what the cut alone did.
    const UT_Id before = m_manager->GetVectorContext()->GetPasteId();
    const int resets = ToolOf(Tool::kBrushTool)->m_resets;

    m_manager->cut();
    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(UT_String(u"Doodlet Vector 1.0")));
    EXPECT_EQ(Select().m_deleted, std::vector<UT_String> {UT_String(u"Cut Object")});
    EXPECT_FALSE(m_manager->GetVectorContext()->GetPasteId() == before);
    // The select tool served the brush, which is reset afterwards.
    EXPECT_GT(ToolOf(Tool::kBrushTool)->m_resets, resets);
}

TEST_F(DTEditCommands, PasteTakesTheLegacyFormatOnlyWithoutTheCurrentOne)
{
    Offer({"Doodlet Vector 1.0", "Kelvaro Vector"});
    GUT_CmdUI state;
    m_manager->updatePaste(&state);
    EXPECT_TRUE(state.IsEnabled());
    m_manager->paste();
    EXPECT_EQ(Select().m_pasted, (std::vector<std::pair<int32_t, int32_t>> {{7, CPersistentStore::kCurrentVersion}}));

    // Replaces the whole clipboard content, so the current format is no longer there and the paste
    // has to fall back. Its store then reports version 51.
    Offer({"Kelvaro Vector"});
    m_manager->paste();
    ASSERT_EQ(Select().m_pasted.size(), 2u);
    EXPECT_EQ(Select().m_pasted.back(), std::make_pair(7, 51));
}

TEST_F(DTEditCommands, LockedDrawingsCanBeCopiedButNotCut)
{
    m_manager->selectAll();
    // Locked after selecting, so a selection exists and the lock is what disables the cut.
    Level(kInk).LockDrawing(Level(kInk).GetDrawing(0u)->GetDrawingId(), true);
    GUT_CmdUI cut;
    GUT_CmdUI copy;
    m_manager->updateCut(&cut);
    m_manager->updateCopy(&copy);
    EXPECT_FALSE(cut.IsEnabled());
    EXPECT_EQ(cut.GetText(), UT_String(u"Cut"));
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_EQ(copy.GetText(), UT_String(u"Copy"));
}

TEST_F(DTEditCommands, StoredSelectionOfAnotherToolRestoresTheZonesOnly)
{
    m_manager->selectAll();
    DB_MemFile file;
    {
        // The scope ends this store before the file is read back through another one.
        CPersistentStore store(file, true);
        EXPECT_TRUE(m_manager->StoreSelection(store));
    }
    m_manager->SelectTool(Tool::kPencilTool);
    // Emptied so that a selection found after the restore must come from the record.
    Selection().Clear();
    file.Reset();
    CPersistentStore store(file, true);
    EXPECT_FALSE(m_manager->RestoreSelection(store));
    EXPECT_FALSE(Selection().Empty());

    // Away from vector drawings the record is read through all the same.
    MoveTo(0, kPhoto);
    Notice();
    file.Reset();
    CPersistentStore again(file, true);
    EXPECT_NO_THROW(m_manager->RestoreSelection(again));
    // Nothing may be left unread even when the record can't be used, or whatever followed it in a
    // store would be read from the wrong place.
    EXPECT_EQ(file.Remaining(), 0u);
}

TEST_F(DTEditCommands, KeysOnTheViewCopyPasteAndUndoAndTheSelectionComesBack)
{
    m_view->SetEditShortcuts(
        [this] { m_set.GetUndoRedoManager()->Undo(); }, [this] { m_set.GetUndoRedoManager()->Redo(); });
    m_view->show();
    m_manager->selectAll();

    QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(UT_String(u"Doodlet Vector 1.0")));
    QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
    // ClipTool only notes the paste, so the drawing still reads "1:1" here.
    EXPECT_EQ(Select().m_pasted.size(), 1u);

    // A drawing change clears the selection; undo takes the change back
    // and the next event brings the selection back.
    m_manager->selectAll();
    DT_VectorToolContext& context = *m_manager->GetVectorContext();
    // The bracket makes the edit one undo step, so a single Ctrl+Z takes the new layer away.
    SafeUndoRedo(context)->BeginUndo(UT_String("Brush"));
    dttest::Edits {SafeCurrentDrawingAccess(context)}.Add(2);
    SafeUndoRedo(context)->EndUndo();
    // The added stroke starts at x = 20, and 20 / 10 gives the layer name 2.
    EXPECT_EQ(Describe(Drawing()), "1:1,2:1");
    EXPECT_TRUE(Selection().Empty());

    QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Describe(Drawing()), "1:1");
    // The undo restores the drawing, and this click is the next event that brings the selection
    // back. It holds one object, the only layer left.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_FALSE(Selection().Empty());
    EXPECT_EQ(Selection().GetPaintedZoneSelection().CountPrimaryObjects(), 1u);
    m_view->hide();
}

} // namespace
