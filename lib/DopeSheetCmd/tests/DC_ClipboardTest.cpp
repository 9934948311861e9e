#include "DC_CellTestWorld.h"
#include "DC_ClipBoardInfo.h"
#include "DC_CopyCommand.h"

#include "AS_BitmapLevelObj.h"
#include "AS_SoundLevel.h"
#include "DD_CellItrDragAdapter.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "PL_Clipboard.h"
#include "UT_MessageHandler.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

using Names = std::vector<std::string>;

class WarningCounter : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        if (type == kWarning)
            m_warnings.push_back(text.utf8());
        return 0;
    }
    std::vector<std::string> m_warnings;
};

// A drawing column, a bitmap column and a sound column, and the clipboard.
class DCClipboard : public DC_CellTestWorld
{
protected:
    static constexpr int32_t kBitmap = 3002;
    static constexpr int32_t kSound = 3003;

    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "DopeSheetCmd_tests";
        static char* argv[] = {name, nullptr};
        s_app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }

    DCClipboard()
        : m_setter(&m_messages)
    {
        Scene()->AddLevel(AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), kBitmap));
        Scene()->AddLevel(AS_SoundLevel::BuildLevel(UT_String("Voice"), kSound));
        QGuiApplication::clipboard()->clear();
    }

    static void PutRaw(const QByteArray& bytes)
    {
        auto content = new QMimeData;
        content->setData(QString::fromUtf8("Zarvex Technologies Dope Object (Animation)"), bytes);
        QGuiApplication::clipboard()->setMimeData(content);
    }

    bool PasteAt(int32_t level, int frame)
    {
        AS_CellIterator at = Cells(frame, frame, level);
        unsigned height = 0;
        unsigned width = 0;
        return DC_ClipBoardInfo::PasteFromClipboard(
            &m_set, at, DD_DropMode::GetClipBoardDefault(), false, height, width);
    }

    static QGuiApplication* s_app;
    WarningCounter m_messages;
    UT_MsgHandlerSetter m_setter;
};

QGuiApplication* DCClipboard::s_app = nullptr;

TEST_F(DCClipboard, CopyLeavesHistoryAloneAndPasteIsOneUndoStep)
{
    DC_CopyCommand copy(&m_set, false, Cells(2, 4), DD_DropMode(), kScene);
    EXPECT_EQ(copy.Execute(), nullptr);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    ASSERT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
    const std::vector<unsigned char> start = Record();
    ASSERT_TRUE(PasteAt(kInk, 7));
    EXPECT_EQ(Shown(kInk, 11), (Names {"1", "1", "2", "2", "2", "3", "", "2", "2", "2", ""}));
    EXPECT_TRUE(m_messages.m_warnings.empty());
    EXPECT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Shown(kInk, 11), (Names {"1", "1", "2", "2", "2", "3", "", "", "", "", ""}));
}

TEST_F(DCClipboard, CutIsUndoneAndTheClipboardKeepsTheCopy)
{
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kRemoveCells;
    DC_CutCommand cut(&m_set, true, Cells(0, 1), mode, kScene);
    EXPECT_EQ(cut.GetSize(), 140u);
    ASSERT_TRUE(Run(cut));
    EXPECT_EQ(Shown(kInk, 5), (Names {"2", "2", "2", "3", ""}));
    EXPECT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kInk, 7), (Names {"1", "1", "2", "2", "2", "3", ""}));
    EXPECT_TRUE(DC_ClipBoardInfo::IsClipboardDataAvailable());
}

TEST_F(DCClipboard, PasteAtLevelsTakesBitmapOntoVectorAndRefusesSound)
{
    Level(kBitmap).SetCellDrawingId(Level(kBitmap).CreateDrawing(UT_String("p")), 0, 2);
    DC_CopyCommand copyBitmap(&m_set, false, Cells(0, 1, kBitmap), DD_DropMode(), kScene);
    copyBitmap.Execute();
    ASSERT_TRUE(DC_ClipBoardInfo::PasteFromClipboard(
        &m_set, Scene(), Order(), AS_COVisIdxCol {Column(kInk)}, 8, DD_DropMode::GetClipBoardDefault(), false));
    EXPECT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(m_messages.m_warnings.empty());
    EXPECT_TRUE(Undo().Undo());

    DC_CopyCommand copySound(&m_set, false, Cells(0, 1, kSound), DD_DropMode(), kScene);
    copySound.Execute();
    const std::vector<unsigned char> start = Record();
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(
        &m_set, Scene(), Order(), AS_COVisIdxCol {Column(kInk)}, 8, DD_DropMode::GetClipBoardDefault(), false));
    EXPECT_EQ(m_messages.m_warnings.size(), 1u);
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(Record() == start);
}

TEST_F(DCClipboard, BadBodiesAreRefusedWithoutChangingAnything)
{
    const std::vector<unsigned char> start = Record();
    // Nothing, an empty body, a body without its marker: silently nothing.
    EXPECT_FALSE(PasteAt(kInk, 3));
    PutRaw(QByteArray());
    EXPECT_FALSE(PasteAt(kInk, 3));
    PutRaw(QByteArray("\x02garbage", 8));
    EXPECT_FALSE(PasteAt(kInk, 3));
    EXPECT_TRUE(m_messages.m_warnings.empty());
    // A marked body that is no stored drag object: the warning.
    PutRaw(QByteArray("\x01"
                      "garbage that is not a drag object",
        34));
    EXPECT_FALSE(PasteAt(kInk, 3));
    EXPECT_EQ(m_messages.m_warnings.size(), 1u);
    // A real body cut short anywhere: the warning, nothing changed.
    const std::unique_ptr<DB_MemFile> good(DD_DragUtil::StoreSelection(Cells(0, 5), DD_DragMode(false), DD_DropMode()));
    const QByteArray whole(reinterpret_cast<const char*>(good->GetBuffer()), int(good->GetLength()));
    for (int cut = 1; cut < whole.size(); cut += std::max(1, int(whole.size()) / 40)) {
        PutRaw(QByteArray("\x01", 1) + whole.left(cut));
        EXPECT_FALSE(PasteAt(kInk, 3)) << cut;
    }
    EXPECT_TRUE(Undo().IsUndoListEmpty());
    EXPECT_TRUE(Record() == start);
}

} // namespace
