/*
 * Drives a row of colour pots and its manager through clicks, storing and loading, and checks the
 * pots' colours, the packed colours sent and the messages shown. A Recorder takes the place of
 * both the application and the message handler; it has to exist before a PotRow, because finishing
 * the manager already sends the first pot's colour. Stored files live in a temporary folder and
 * are read back into a fresh row, so that the colours checked come from the file. One test makes
 * writing fail by lowering the process's file size limit.
 */
#include "CUI_ApplicationLink.h"
#include "CUI_FavoriteColor.h"
#include "CUI_FavoriteColorBuilder.h"
#include "CUI_MainColorPickerMgr.h"
#include "GUT_TestApp.h"
#include "TestTempDir.h"
#include "UT_MessageHandler.h"
#include "VYX_BuilderFactory.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using pellar::test::TestTempDir;

// Records the colours the pots send and the messages the user sees.
class Recorder : public CUI_ApplicationLink, public UT_MessageHandler
{
public:
    // Becomes the application link at once, but receives messages only through the
    // UT_MsgHandlerSetter that each test declares after it.
    Recorder()
    {
        guttest::Application();
        CUI_SetApplicationLink(this);
    }
    // Clears the link instead of restoring an earlier one, so the lifetimes of two recorders must
    // not overlap.
    ~Recorder() { CUI_SetApplicationLink(nullptr); }
    void ChangeCurrentColor(const unsigned long& rgb) override { m_sent.push_back(rgb); }
    QWidget* GetMainWidget() override { return nullptr; }
    int GetUserLevel() const override { return m_level; }
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_messages.push_back(text.utf8());
        return 1;
    }
    std::vector<unsigned long> m_sent;
    std::vector<std::string> m_messages;
    int m_level = 2;
};

// Red is in the low byte, then green, then blue: (237, 24, 141) gives 237 + 24 * 256 + 141 * 65536
// = 9246957.
constexpr unsigned long Packed(int r, int g, int b)
{
    return static_cast<unsigned long>(r | g << 8 | b << 16);
}

// A row of pots as the main window holds them, with its manager finished.
struct PotRow
{
    // The colours are set before the manager exists, so they send nothing. FinishCreate then
    // selects the first pot, which accounts for the single colour a new row sends.
    explicit PotRow(const std::vector<QColor>& colours)
    {
        guttest::Application();
        for (size_t index = 0; index < colours.size(); ++index) {
            auto* pot = new CUI_FavoriteColor(&frame, ("pot" + std::to_string(index)).c_str());
            pot->setGeometry(static_cast<int>(index) * 24, 0, 22, 22);
            pot->SetColor(colours[index]);
            pots.append(pot);
        }
        manager = new CUI_MainColorPickerMgr(&frame, pots);
        manager->FinishCreate();
        frame.resize(24 * static_cast<int>(colours.size()), 22);
    }
    QColor Colour(int index) const { return pots.at(index)->Color(); }

    // Owns the pots and the manager as Qt children and deletes them with itself; the pointers
    // below must not be deleted separately.
    QWidget frame;
    QList<CUI_FavoriteColor*> pots;
    CUI_MainColorPickerMgr* manager = nullptr;
};

TEST(ColorPots, ClickSelectsOnePotAndSendsItsColour)
{
    Recorder recorder;
    UT_MsgHandlerSetter messages(&recorder);
    PotRow row({QColor(0, 0, 0), QColor(10, 20, 30), QColor(237, 24, 141)});
    // The first pot is selected at once and its colour sent.
    ASSERT_EQ(recorder.m_sent, (std::vector<unsigned long> {Packed(0, 0, 0)}));
    EXPECT_TRUE(row.pots[0]->isSelected());

    QTest::mouseClick(row.pots[2], Qt::LeftButton);
    EXPECT_EQ(recorder.m_sent.back(), Packed(237, 24, 141));
    EXPECT_EQ(row.manager->GetSelectedPot(), row.pots[2]);
    EXPECT_FALSE(row.pots[0]->isSelected());
    EXPECT_TRUE(row.pots[2]->isSelected());
    // Clicking the selected pot again sends its colour again.
    QTest::mouseClick(row.pots[2], Qt::LeftButton);
    // One colour from creating the row and one from each of the two clicks.
    EXPECT_EQ(recorder.m_sent.size(), 3u);
    EXPECT_TRUE(recorder.m_messages.empty());
}

TEST(ColorPots, StoredColoursComeBackInPotOrder)
{
    Recorder recorder;
    UT_MsgHandlerSetter messages(&recorder);
    TestTempDir folder;
    const QString path = QString::fromStdString((folder.path() / "colors.xml").string());
    {
        PotRow row({QColor(1, 2, 3), QColor(250, 128, 0), QColor(0, 255, 9)});
        ASSERT_TRUE(row.manager->Store(UT_String(path)));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Fixes the doctype, the root's name and the indent of four spaces, but leaves the order of
    // the attributes open.
    EXPECT_TRUE(text.startsWith("<!DOCTYPE colors>\n<colorPots>\n    <color ")) << text.constData();

    PotRow fresh({Qt::black, Qt::black, Qt::black});
    // Selecting the middle pot shows that loading sends the selected pot's colour and not simply
    // the first one. The colours sent by creation and by this click are cleared next.
    QTest::mouseClick(fresh.pots[1], Qt::LeftButton);
    recorder.m_sent.clear();
    EXPECT_TRUE(fresh.manager->Load(UT_String(path)));
    EXPECT_EQ(fresh.Colour(0), QColor(1, 2, 3));
    EXPECT_EQ(fresh.Colour(1), QColor(250, 128, 0));
    EXPECT_EQ(fresh.Colour(2), QColor(0, 255, 9));
    // The selected pot's new colour becomes the pen's.
    EXPECT_EQ(recorder.m_sent, (std::vector<unsigned long> {Packed(250, 128, 0)}));
    EXPECT_TRUE(recorder.m_messages.empty());

    // A folder that cannot be written to stores nothing.
    EXPECT_FALSE(fresh.manager->Store(UT_String(QString::fromStdString((folder.path() / "none" / "c.xml").string()))));
}

// Writes stop after `bytes` for as long as it lives, as on a full disk.
class FileSizeLimit
{
public:
    // The default action of SIGXFSZ ends the process; with the signal ignored, a write past the
    // limit returns an error instead. Only the soft limit is lowered, so the destructor can raise
    // it again without privileges. The limit covers the whole process, so keep the scope down to
    // the call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so that no write can meet the low limit
        // with the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

TEST(ColorPots, FailedStoreKeepsTheOldFile)
{
    Recorder recorder;
    UT_MsgHandlerSetter messages(&recorder);
    TestTempDir folder;
    const QString path = QString::fromStdString((folder.path() / "colors.xml").string());
    PotRow row({QColor(1, 2, 3), QColor(4, 5, 6)});
    ASSERT_TRUE(row.manager->Store(UT_String(path)));
    // Makes the colours to be stored differ from those in the file, so a failed store that had
    // replaced the file would show after reloading.
    row.pots[0]->InitColor(CM_Rgba(200, 0, 0, 255));
    {
        // The doctype line alone has 17 characters, so 16 bytes cannot hold a complete file.
        FileSizeLimit full(16);
        EXPECT_FALSE(row.manager->Store(UT_String(path)));
    }
    PotRow fresh({Qt::black, Qt::black});
    EXPECT_TRUE(fresh.manager->Load(UT_String(path)));
    EXPECT_EQ(fresh.Colour(0), QColor(1, 2, 3));
    EXPECT_EQ(fresh.Colour(1), QColor(4, 5, 6));
    // A temporary file left behind by the failed store would show up in this list.
    EXPECT_EQ(QDir(QString::fromStdString(folder.path().string())).entryList(QDir::Files),
        QStringList {QStringLiteral("colors.xml")});
}

TEST(ColorPots, FilesOfEveryShapeLeaveThePotsSound)
{
    const QColor grey(9, 9, 9);
    // Colours go by child position: a pot past the last node, or at a node that is not a complete
    // colour element, keeps its grey. Numbers are held to 0..255, so -4 gives 0 and 999 gives 255,
    // and a word reads as 0. An empty attribute makes its element incomplete. The too long text is
    // well-formed; its tags add 23 characters to kMaxFileSize spaces, so length alone refuses it.
    const struct
    {
        const char* name;
        QByteArray text;
        std::vector<QColor> expected;
        bool warned;
    } cases[] = {
        {"fewer colours", "<colorPots><color r='1' g='2' b='3'/></colorPots>", {QColor(1, 2, 3), grey, grey}, false},
        {"more colours",
            "<colorPots><color r='1' g='1' b='1'/><color r='2' g='2' b='2'/><color r='3' g='3' b='3'/>"
            "<color r='4' g='4' b='4'/></colorPots>",
            {QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3)}, false},
        {"a comment uses a place", "<x><!-- c --><color r='5' g='5' b='5'/><color r='6' b='6' g=''/></x>",
            {grey, QColor(5, 5, 5), grey}, false},
        {"numbers out of range or not numbers", "<colorPots><color r='-4' g='999' b='red'/></colorPots>",
            {QColor(0, 255, 0), grey, grey}, false},
        {"malformed", "<colorPots><color r='1' g='2' b='3'></colorPots>", {grey, grey, grey}, true},
        {"not XML at all", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), {grey, grey, grey}, true},
        {"too long", "<colorPots>" + QByteArray(CUI_MainColorPickerMgr::kMaxFileSize, ' ') + "</colorPots>",
            {grey, grey, grey}, true},
    };
    TestTempDir folder;
    for (const auto& c : cases) {
        Recorder recorder;
        UT_MsgHandlerSetter messages(&recorder);
        const QString path = QString::fromStdString((folder.path() / "colors.xml").string());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text, so that Load sees the whole file.
        file.close();
        PotRow row({grey, grey, grey});
        EXPECT_EQ(row.manager->Load(UT_String(path)), !c.warned) << c.name;
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(row.Colour(index), c.expected[static_cast<size_t>(index)]) << c.name << " pot " << index;
        EXPECT_EQ(recorder.m_messages.size(), c.warned ? 1u : 0u) << c.name;
    }

    // No recorded file reads nothing and says nothing; a file gone does say.
    Recorder recorder;
    UT_MsgHandlerSetter messages(&recorder);
    PotRow row({grey, grey, grey});
    EXPECT_FALSE(row.manager->Load(UT_String()));
    EXPECT_TRUE(recorder.m_messages.empty());
    EXPECT_FALSE(row.manager->Load(UT_String(QString::fromStdString((folder.path() / "gone.xml").string()))));
    EXPECT_EQ(recorder.m_messages.size(), 1u);
    EXPECT_EQ(row.Colour(0), grey);
}

TEST(ColorPots, BuilderNeedsItsImagesAndAllThreeChannels)
{
    guttest::Application();
    CUI_FavoriteColorBuilder::registerBuilder();
    TestTempDir folder;
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter has to be finished before the image is saved, which the end of this block
        // ensures.
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.drawEllipse(2, 2, 17, 17);
    }
    const QString png = QString::fromStdString((folder.path() / "pot.png").string());
    ASSERT_TRUE(image.save(png));
    // One picture serves as all three images. Leaving out a channel still builds the pot but gives
    // it an invalid colour, while leaving out an image attribute builds nothing.
    const struct
    {
        const char* element;
        bool built;
        QColor colour;
    } cases[] = {
        {"<favoriteColor name='p' image='%1' imageSelected='%1' colorMask='%1' r='1' g='2' b='3'/>", true,
            QColor(1, 2, 3)},
        {"<favoriteColor name='p' image='%1' imageSelected='%1' colorMask='%1' r='1' g='2'/>", true, QColor()},
        {"<favoriteColor name='p' image='%1' colorMask='%1' r='1' g='2' b='3'/>", false, QColor()},
    };
    for (const auto& c : cases) {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(c.element).arg(png)));
        QWidget parent;
        QWidget* widget = VYX_BuilderFactory::getWidget(document.documentElement(), &parent, &parent);
        // The cast passes null through, so an element that built nothing and a widget of another
        // class both count as no pot.
        auto* pot = qobject_cast<CUI_FavoriteColor*>(widget);
        EXPECT_EQ(pot != nullptr, c.built) << c.element;
        if (!pot)
            continue;
        EXPECT_EQ(pot->objectName(), QStringLiteral("p"));
        EXPECT_EQ(pot->size(), QSize(22, 22));
        EXPECT_EQ(pot->Color(), c.colour) << c.element;
    }
}

} // namespace
