/*
 * Tests the export of the drawing in the selected cell to a PDF chosen in a save dialog. The
 * fixture builds a scene with one vector and one bitmap level; a test picks a cell with Select,
 * queues the dialog's answer and then calls Export, which blocks while the dialog is open, so the
 * answer has to be queued first. Results are read from the recorded messages, the PL_FileSpec
 * passed in and the file on disk. The selection and the current animation set are global, so the
 * fixture sets them up and clears them again.
 */
#include "EX_Export.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "EX_TestSupport.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "PL_FilePath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

class PdfDrawingExport : public ::testing::Test
{
protected:
    PdfDrawingExport()
    {
        ex::test::EnsureApplication();
        // The fixture keeps plain pointers to the scene and the levels it adds to it, and deletes
        // none of them itself.
        m_scene = new CDopeSheetObj;
        m_scene->Initialize(1, UT_String("Scene"), m_set.GetMainPaletteList());
        m_set.AddDopeSheet(m_scene, -1);
        m_set.SetCurrentDopeSheet(m_scene, CAnimationSetObj::kScene);
        CAnimationSetObj::s_pAS = &m_set;
        m_vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 3001);
        m_scene->AddLevel(m_vector);
        m_bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), 3002);
        m_scene->AddLevel(m_bitmap);
        // A thick line in the cell at frame 0; frame 1 stays empty.
        const DopeSheetDrawingId id = m_vector->CreateDrawing();
        auto* content = new GR_VectorDrawingObj;
        auto* layer = new GR_Layer(content, GR_Layer::kBrush);
        content->InsertNodeAt(UT_NodePosition {0, 0}, *new GR_LayerNode(layer));
        GR_StrokeData data;
        data.m_path.Append(GR_Point2d(-1000, 0), true);
        data.m_path.Append(GR_Point2d(1000, 0), true);
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kThickLine, CM_ColorId_t(2), 40.0f);
        layer->Insert(data);
        // The drawing is complete before it is attached, and only then is its id put into the cell
        // at frame 0.
        m_vector->GetDrawing(id)->SetDrawingObj(content);
        m_vector->SetCellDrawingId(id, 0);
        // Comes last, when both levels are in the scene, because Select finds a column by its
        // place in this composition order.
        AS_GlobalCellIteratorObservable().Initialize(m_scene, m_scene->GetSPCompositionOrder());
    }
    ~PdfDrawingExport() override
    {
        // The body of a destructor runs before the members are destroyed, so the global iterator
        // and the global pointer let go of m_scene and m_set while both still exist.
        AS_GlobalCellIteratorObservable().Initialize(nullptr, nullptr);
        CAnimationSetObj::s_pAS = nullptr;
    }

    void Select(AS_DopeSheetLevelObj* level, int32_t frame)
    {
        // The iterator counts columns by their visible place, so the level's id is translated
        // first.
        AS_GlobalCellIteratorObservable().SetCurrentPos(
            frame, m_scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level->GetLevelId()));
    }

    // Answers the save dialog, as a person would, with `name` in the file
    // name field and Return; counts the dialogs seen.
    void AnswerDialogWith(const QString& name, int polls = 2000)
    {
        // The timer fires only once an event loop runs, which the modal dialog brings with it. The
        // first look comes at 0 ms and the later ones 5 ms apart, so 2000 retries give the dialog
        // at least ten seconds to appear; after that it gives up and m_dialogs stays as it was.
        QTimer::singleShot(polls == 2000 ? 0 : 5, [this, name, polls] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (polls > 0)
                    AnswerDialogWith(name, polls - 1);
                return;
            }
            ++m_dialogs;
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            // Typed whole: the completer's pop-up would take the Return.
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    bool Export(PL_FileSpec& file)
    {
        bool play = false;
        UT_String report;
        return EX_Export::DoPdfExport(&m_set, nullptr, file, play, report, nullptr);
    }

    ex::test::Messages m_messages;
    UT_MsgHandlerSetter m_setter {&m_messages};
    CAnimationSetObj m_set;
    CDopeSheetObj* m_scene;
    AS_VectorGraphicLevelObj* m_vector;
    AS_BitmapLevelObj* m_bitmap;
    QTemporaryDir m_dir;
    int m_dialogs = 0;
};

TEST_F(PdfDrawingExport, WithoutAVectorDrawingNothingIsAsked)
{
    struct Case
    {
        const char* name;
        std::function<void()> select;
        std::string message;
    };
    // The three cases differ in the selection alone: visible index -1 for no column, the bitmap
    // level, and frame 1 of the vector level, which was never given a drawing.
    const Case cases[] = {
        {"no column",
            [] { AS_GlobalCellIteratorObservable().SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::kAllGroup, -1)); },
            "Select a cell of a drawing column first."},
        {"image column", [this] { Select(m_bitmap, 0); },
            "Only a vector drawing can be exported as PDF. Select a cell of a vector drawing column."},
        {"empty cell", [this] { Select(m_vector, 1); }, "The selected cell holds no drawing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.m_shown.clear();
        // Starts each case from a fresh iterator, so the cell selected by the case before does not
        // carry over.
        AS_GlobalCellIteratorObservable().Initialize(m_scene, m_scene->GetSPCompositionOrder());
        c.select();
        PL_FileSpec file;
        // No dialog answer is queued: if the export did ask for a file, nobody would reply and the
        // test would hang.
        EXPECT_FALSE(Export(file));
        ASSERT_EQ(m_messages.m_shown.size(), 1u);
        EXPECT_EQ(m_messages.m_shown[0].first, UT_MessageHandler::kInformation);
        EXPECT_EQ(m_messages.m_shown[0].second, c.message);
    }
}

TEST_F(PdfDrawingExport, TheChosenFileGetsItsExtensionAndIsAnnouncedOnceWritten)
{
    Select(m_vector, 0);
    const QString typed = m_dir.filePath(QStringLiteral("strip"));
    // The name is typed without an extension, and the file written and the one handed back must
    // both end in .pdf.
    AnswerDialogWith(typed);
    PL_FileSpec file;
    ASSERT_TRUE(Export(file));
    EXPECT_EQ(m_dialogs, 1);
    const QString written = typed + QStringLiteral(".pdf");
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(file.GetFilePath().ToQString(), written);
    // One message in all: the file is new, so there is no question about replacing it before the
    // announcement.
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].first, UT_MessageHandler::kInformation);
    EXPECT_EQ(m_messages.m_shown[0].second, "The drawing was exported to " + written.toStdString());
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with these five characters, so this tells real output from an empty or
    // foreign file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(PdfDrawingExport, AnExistingFileIsReplacedOnlyOnYes)
{
    Select(m_vector, 0);
    const QString path = m_dir.filePath(QStringLiteral("old.pdf"));
    {
        // The block closes the file, so its three bytes are on disk before the export looks at it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // First round: "No" must end the export with just the question shown and leave the three bytes
    // as they are.
    m_messages.m_answers = {2};
    AnswerDialogWith(path);
    PL_FileSpec file;
    EXPECT_FALSE(Export(file));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].first, UT_MessageHandler::kWarning);
    EXPECT_NE(m_messages.m_shown[0].second.find("old.pdf"), std::string::npos);
    EXPECT_EQ(QFileInfo(path).size(), 3);

    m_messages.m_shown.clear();
    // Second round, same name with "Yes": any real PDF is longer than three bytes, so the size
    // shows that the file was replaced.
    m_messages.m_answers = {1};
    AnswerDialogWith(path);
    EXPECT_TRUE(Export(file));
    EXPECT_GT(QFileInfo(path).size(), 3);
}

TEST_F(PdfDrawingExport, AFileThatCannotBeWrittenIsReportedNotAnnounced)
{
    Select(m_vector, 0);
    // A folder that takes no new files, whoever runs the test.
    const QString path = QStringLiteral("/proc/pellar-test-drawing.pdf");
    AnswerDialogWith(path);
    PL_FileSpec file;
    EXPECT_FALSE(Export(file));
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].first, UT_MessageHandler::kError);
    EXPECT_EQ(m_messages.m_shown[0].second,
        "The PDF file “" + path.toStdString()
            + "” could not be written. Check that the folder exists, is writable and has enough free space.");
    EXPECT_FALSE(QFile::exists(path));
    // After a failure the caller's file stays empty, so it cannot be mistaken for the name of a
    // written PDF.
    EXPECT_TRUE(file.GetFilePath().ToQString().isEmpty());
}

} // namespace
