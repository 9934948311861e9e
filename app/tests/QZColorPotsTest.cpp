/*
 * Drives the main window's colour pots as a user would: clicking one loads the pen,
 * double-clicking opens the picker, and the colours must survive saving and reopening a project.
 * ColorPotsTest points the environment at a temporary folder and answers file dialogs from a
 * queue, so a path goes in through Choose before the step that asks for it. The tests start the
 * application, make a project with NewProject and then act on pots found by object name. A modal
 * picker blocks its caller, so AnswerPicker has to be called before the double click or command
 * that opens one.
 */
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_PaletteList.h"
#include "CPenStyle.h"
#include "CUI_ColorPickerDlg.h"
#include "CUI_FavoriteColor.h"
#include "CUI_MainColorPickerMgr.h"
#include "GR_PenStyleObservable.h"
#include "GUT_FileDialog.h"
#include "KVOAppTestSupport.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "RM_CoreResource.h"
#include "UT_UndoRedoManager.h"
#include "UT_ZipUnzipUtils.h"

#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using kvotest::Settle;
using kvotest::ShowActive;

KVODocument& NewProject(KVOApplication& app, int phase)
{
    // The phase goes in before the project is made, because the number of pots depends on it: the
    // tests below expect 8 in phases 1 and 2 and 16 in phase 3.
    app.SetPhase(phase);
    app.OnFileNew();
    Settle();
    return *app.GetWorkingDocument();
}

// The project's pots in the window's order.
QList<CUI_FavoriteColor*> Pots(KVOApplication& app)
{
    return app.GetMainWindow()->findChildren<CUI_FavoriteColor*>();
}

// Finds a pot by object name, counting from 0: index 3 looks for "color3Button". The result is
// null when the current layout has no such pot.
CUI_FavoriteColor* Pot(KVOApplication& app, int index)
{
    return app.GetLayoutRoot()->findChild<CUI_FavoriteColor*>(QStringLiteral("color%1Button").arg(index));
}

// Whether the current pen draws with this colour of the project's palette.
bool PenShows(KVOApplication& app, const QColor& colour)
{
    CAnimationSetObj* set = app.GetWorkingDocument()->GetAnimationSet();
    const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    // Red sits in the lowest byte and blue in the third, so (0, 172, 81) packs to 0x51AC00. The
    // shifts bind tighter than the ors, which is why no further brackets are needed.
    const uint32_t packed = uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
    const auto ids = set->GetCurrentPaletteList()->GetOrAddColor(set->GetCurrentDopeSheet()->GetId(), packed);
    // The palette can give several ids for one colour, and the pen matches if it holds one of
    // them. Without a current pen the answer is false.
    return pen && std::find(ids.begin(), ids.end(), pen->m_colorId) != ids.end();
}

// A user's double click: a click, then the second press that the window
// system reports as a double click, and its release.
void DoubleClick(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

// Runs the picker that the next double click opens: clicks that pixel of
// the colour picture and accepts, or cancels when `pixel` is null.
void AnswerPicker(const QPoint& pixel, bool& opened)
{
    // The zero timer fires once an event loop runs, which is the picker's own modal loop after the
    // double click. `pixel` is copied because this function has returned by then, while `opened`
    // is a reference and must live until the picker closes.
    QTimer::singleShot(0, [pixel, &opened] {
        auto* picker = qobject_cast<CUI_ColorPickerDlg*>(QApplication::activeModalWidget());
        // A failed assertion here leaves just the lambda, not the test. `opened` then stays false,
        // and the caller's check on it reports that no picker came.
        ASSERT_NE(picker, nullptr);
        opened = true;
        // QPoint is null when both coordinates are 0, so the top left pixel cannot be picked
        // through this helper.
        if (pixel.isNull()) {
            QTest::keyClick(picker, Qt::Key_Escape);
            return;
        }
        auto* picture = picker->findChild<QWidget*>(QStringLiteral("colorSamplingImage"));
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, pixel);
        auto* ok = picker->findChild<QAbstractButton*>(QStringLiteral("okButton"));
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

// The colour of a pixel of the skin's colour picture, as a person sees it.
QColor PictureColour(const QPoint& pixel)
{
    const QImage picture(
        RM_CoreResource::RM_GetResourcePath(UT_String(u"Styles/colorPalette/colorSampling.png")).ToQString());
    // The QRgb form of fromRgb drops the alpha, so the result is opaque and compares equal to a
    // pot's plain colour.
    return QColor::fromRgb(picture.pixel(pixel)).toRgb();
}

class ColorPotsTest : public kvotest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, so it has to be asked for
        // again here before anything is changed.
        if (IsSkipped())
            return;
        // The variables are set here, ahead of the Start call in the test body, so the application
        // meets the temporary folder from its first lookup.
        setenv("HOME", (m_folder.path() / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder.path() / "data").c_str(), 1);
        setenv("TMPDIR", (m_folder.path() / "tmp").c_str(), 1);
        fs::create_directories(m_folder.path() / "tmp");
        // Each request takes the oldest path in the queue. An empty queue returns an empty list,
        // which stands for a dialog closed without a choice, so a forgotten Choose does not leave
        // the test waiting on a real dialog.
        m_previousRunner = GUT_FileDialog::SetRunner([this](const GUT_FileDialog::Request&) {
            if (m_choices.empty())
                return QStringList();
            const QString path = m_choices.front();
            m_choices.pop_front();
            return QStringList {path};
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it must be replaced before the fixture and its
        // queue are destroyed.
        GUT_FileDialog::SetRunner(m_previousRunner);
        AppTest::TearDown();
    }

    void Choose(const fs::path& path) { m_choices.push_back(QString::fromStdString(path.string())); }

    std::deque<QString> m_choices;
    GUT_FileDialog::Runner m_previousRunner;
};

TEST_F(ColorPotsTest, PotsOfTheLevelFirstOneSelected)
{
    KVOApplication& app = Start();
    Settle();
    for (const auto& [phase, count] : {std::pair {1, 8}, std::pair {2, 8}, std::pair {3, 16}}) {
        // The same application makes three projects in a row, so the later rounds also show that
        // pots of the earlier project are gone: leftovers would push the count past 8 or 16.
        NewProject(app, phase);
        const QList<CUI_FavoriteColor*> pots = Pots(app);
        EXPECT_EQ(pots.size(), count) << "level " << phase;
        auto* manager = static_cast<QZApplication&>(app).GetColorPotManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetSelectedPot(), Pot(app, 0));
        EXPECT_TRUE(Pot(app, 0)->isSelected());
        // With pot 0 known to be selected, a count of exactly 1 rules out a second selected pot.
        EXPECT_EQ(std::count_if(pots.begin(), pots.end(), [](auto* pot) { return pot->isSelected(); }), 1);
    }
    // One manager per window: the old one went with its frame.
    EXPECT_EQ(app.GetMainWindow()->findChildren<CUI_MainColorPickerMgr*>().size(), 1);
}

TEST_F(ColorPotsTest, ClickSetsThePenAndAnEditIsOneUndoStep)
{
    KVOApplication& app = Start();
    Settle();
    CAnimationSetObj* set = NewProject(app, 2).GetAnimationSet();
    if (set->GetCurrentPaletteList()->GetPaletteCount() == 0)
        set->CreateDefaultPalette();
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    // The pen had no colour while the project had no palette: no pot took it.
    EXPECT_EQ(Pot(app, 0)->Color(), QColor(0, 0, 0));
    // Pot 3 still has its default colour, (0, 172, 81), so the pen must take that value and the
    // selection must move away from pot 0.
    QTest::mouseClick(Pot(app, 3), Qt::LeftButton);
    EXPECT_TRUE(PenShows(app, QColor(0, 172, 81)));
    EXPECT_TRUE(Pot(app, 3)->isSelected());
    EXPECT_FALSE(Pot(app, 0)->isSelected());

    bool opened = false;
    // Cancelling still leaves a trace: the first click of the double click selects pot 5 and gives
    // the pen its colour. The pot's colour and the undo label are what must not change.
    AnswerPicker(QPoint(), opened);
    DoubleClick(Pot(app, 5));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Pot(app, 5)->Color(), QColor(235, 42, 46)) << "cancelled";
    EXPECT_TRUE(PenShows(app, QColor(235, 42, 46)));
    const UT_String editLabel = UT_String(u"Edit Color");
    EXPECT_NE(set->GetUndoRedoManager()->GetUndoLabel(), editLabel);

    opened = false;
    const QColor picked = PictureColour(QPoint(40, 30));
    ASSERT_TRUE(picked.isValid());
    // The picked pixel has to differ from the pot's old colour, or the edit and its undo could not
    // be told apart from doing nothing.
    ASSERT_NE(picked, QColor(235, 42, 46));
    AnswerPicker(QPoint(40, 30), opened);
    DoubleClick(Pot(app, 5));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Pot(app, 5)->Color(), picked);
    EXPECT_TRUE(PenShows(app, picked));
    // Saves a picture of the window when the variable names a folder; an empty value counts as
    // unset. It is taken while the picked colour is still in pot 5, before the undo.
    if (const char* folder = std::getenv("PELLAR_SCREENSHOT_DIR"); folder && folder[0] != '\0')
        app.GetMainWindow()->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/colour_pots.png"));

    // The label is read before Undo, while the edit is still the newest step. A single Undo must
    // then bring back both the pot and the pen.
    EXPECT_EQ(set->GetUndoRedoManager()->GetUndoLabel(), editLabel);
    ASSERT_TRUE(set->GetUndoRedoManager()->Undo());
    EXPECT_EQ(Pot(app, 5)->Color(), QColor(235, 42, 46));
    EXPECT_TRUE(PenShows(app, QColor(235, 42, 46)));

    // The edit command of the menus edits the selected pot.
    opened = false;
    AnswerPicker(QPoint(200, 100), opened);
    // The slot is called by name, and invokeMethod returns false if no such method can be invoked.
    // Pot 5 is still the selected one from the double click above.
    ASSERT_TRUE(QMetaObject::invokeMethod(&app, "OnEditCurrentColor"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Pot(app, 5)->Color(), PictureColour(QPoint(200, 100)));

    // A colour chosen elsewhere selects the pot that has it, else goes into
    // the selected pot.
    app.ChangeCurrentColor(0 | 129 << 8 | 199 << 16);
    // (0, 129, 199) is the colour pot 1 already has, so the selection moves there from pot 5. No
    // pot has (1, 2, 3), so the next call overwrites pot 1 and keeps it selected.
    EXPECT_TRUE(Pot(app, 1)->isSelected());
    app.ChangeCurrentColor(1 | 2 << 8 | 3 << 16);
    EXPECT_TRUE(Pot(app, 1)->isSelected());
    EXPECT_EQ(Pot(app, 1)->Color(), QColor(1, 2, 3));
    EXPECT_TRUE(m_handler.m_texts.empty());
}

TEST_F(ColorPotsTest, PotsComeBackWithTheProjectAndABrokenFileGivesTheDefaults)
{
    KVOApplication& app = Start();
    Settle();
    KVODocument* document = &NewProject(app, 2);
    ASSERT_TRUE(ShowActive(*app.GetMainWindow()));
    // Phase 2 has pots 0 to 7, so these are one in the middle and the last. Pot 3 is left alone to
    // show that untouched pots come back with their default.
    Pot(app, 2)->InitColor(CM_Rgba(10, 20, 30, 255));
    Pot(app, 7)->InitColor(CM_Rgba(200, 100, 50, 255));
    QTest::mouseClick(Pot(app, 7), Qt::LeftButton);
    const fs::path file = m_folder.path() / "Pots.plp";
    document->SetModifiedFlag(true);
    // The path is queued before saveAs, whose dialog takes it. The same file is queued again below
    // for the open command, since each answer is removed when used.
    Choose(file);
    ASSERT_TRUE(document->saveAs());
    app.OnFileClose();
    Settle();
    ASSERT_EQ(app.GetWorkingDocument(), nullptr);

    Choose(file);
    QTest::keyClick(app.GetMainWindow(), Qt::Key_O, Qt::ControlModifier);
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_EQ(Pot(app, 2)->Color(), QColor(10, 20, 30));
    EXPECT_EQ(Pot(app, 7)->Color(), QColor(200, 100, 50));
    EXPECT_EQ(Pot(app, 3)->Color(), QColor(0, 172, 81));
    // Pot 7 was selected when the project was saved, yet pot 0 is selected after opening: the
    // colours come back, the selection does not.
    EXPECT_TRUE(Pot(app, 0)->isSelected());
    EXPECT_TRUE(m_handler.m_texts.empty());
    app.OnFileClose();
    Settle();

    // The same project with its colour-pot file garbled.
    const fs::path unpacked = m_folder.path() / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_TRUE(UT_ZipUnzipUtils::UnZip(UT_String(file.c_str()), UT_String(unpacked.c_str())));
    ASSERT_TRUE(fs::is_regular_file(unpacked / "AddedFiles" / "colors.xml"));
    // The text stops inside a tag, so it is not well-formed XML. The temporary stream closes at
    // the end of the statement, which puts the text on disk before the folder is zipped.
    std::ofstream(unpacked / "AddedFiles" / "colors.xml", std::ios::trunc) << "<colorPots><color r='1'";
    const fs::path broken = m_folder.path() / "Broken.plp";
    ASSERT_TRUE(UT_ZipUnzipUtils::Zip(UT_String(unpacked.c_str()), UT_String(broken.c_str())));
    Choose(broken);
    QTest::keyClick(app.GetMainWindow(), Qt::Key_O, Qt::ControlModifier);
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    // Pots 2 and 7 had their own colours in the intact file, so finding the defaults here shows
    // that nothing of the garbled data was used. The project itself still opens, with one message
    // about the pots.
    EXPECT_EQ(Pot(app, 2)->Color(), QColor(0, 178, 239));
    EXPECT_EQ(Pot(app, 7)->Color(), QColor(253, 234, 41));
    ASSERT_EQ(m_handler.m_texts.size(), 1u);
    EXPECT_NE(m_handler.m_texts.front().find("colour pots"), std::string::npos) << m_handler.m_texts.front();
}

} // namespace
