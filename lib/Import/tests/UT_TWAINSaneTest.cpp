/*
 * Runs UT_TWAIN against SANE's test device and compares the scanned bitmaps with what the
 * scanimage program produces for the same settings. The fixture points SANE at a temporary
 * configuration and installs m_sane as the manager; Scan() then opens the source, works the
 * settings window from timers while enableDS() is running, and leaves the images in m_listener.
 * Reference() runs scanimage and ReadPnm() parses its output. The connection and its manager are
 * static state of UT_TWAIN, so a connection has to be deleted before its manager goes away. The
 * tests that compare with scanimage skip themselves when it is not installed.
 */
#include "UT_TWAIN.h"

#include "BM_PixelMap.h"
#include "UT_TWAINSane.h"
#include "UT_TWAINTestSupport.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture as scanimage writes it (PNM: P4, P5 or P6).
struct Pnm
{
    char kind = 0;
    int width = 0, height = 0, maxValue = 0;
    QByteArray pixels;
};

// Reads the header as a row of numbers and takes the bytes after it as pixels. Input that does not
// start with P gives an empty picture of width 0, which callers can test for.
Pnm ReadPnm(const QByteArray& bytes)
{
    Pnm pnm;
    if (bytes.size() < 2 || bytes[0] != 'P')
        return pnm;
    pnm.kind = bytes[1];
    int pos = 2;
    std::vector<int> numbers;
    // P4 has no maximum value in its header, so it carries two numbers where P5 and P6 carry
    // three; maxValue is then set to 1.
    const int wanted = pnm.kind == '4' ? 2 : 3;
    while (int(numbers.size()) < wanted && pos < bytes.size()) {
        // A # comment runs to the end of its line; the last ++pos then steps over the newline as
        // over other white space.
        while (pos < bytes.size() && (std::isspace(uchar(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n')
                    ++pos;
            ++pos;
        }
        int value = 0;
        while (pos < bytes.size() && std::isdigit(uchar(bytes[pos])))
            value = value * 10 + (bytes[pos++] - '0');
        numbers.push_back(value);
    }
    // Just one whitespace byte ends the header. Skipping more would eat pixels whose value happens
    // to equal a space or newline.
    ++pos;
    pnm.width = numbers[0];
    pnm.height = numbers[1];
    pnm.maxValue = wanted == 3 ? numbers[2] : 1;
    pnm.pixels = bytes.mid(pos);
    return pnm;
}

class SaneTestDevice : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        twaintest::EnsureApplication();
        s_config = new QTemporaryDir;
        QFile dll(s_config->filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly))
            dll.write("test\n");
        // The dll.conf written above names just the test backend, so SANE does not go looking for
        // real scanners. The variable must be set before SANE reads its configuration, and the
        // scanimage process started by Reference() inherits it.
        qputenv("SANE_CONFIG_DIR", s_config->path().toLocal8Bit());
        // SANE unloads its backends when it exits; kept loaded, the test
        // device's own leaks are reported under its name (testsupport/lsan.supp).
        dlopen(PELLAR_SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
    static void TearDownTestSuite()
    {
        delete s_config;
        s_config = nullptr;
    }

    SaneTestDevice() { UT_TWAIN::SetManager(&m_sane); }
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral(PELLAR_SANE_BACKEND_DIR "/libsane-test.so.1")))
            GTEST_SKIP() << "SANE's test device (libsane1) is not installed";
    }
    ~SaneTestDevice() override
    {
        // This body runs before the members are destroyed, so the connection closes while m_sane
        // still exists. The manager is taken away last, since closing may still need it.
        delete UT_TWAIN::s_instance;
        UT_TWAIN::SetManager(nullptr);
    }

    static bool HasScanimage() { return !QStandardPaths::findExecutable(QStringLiteral("scanimage")).isEmpty(); }

    // The field of an option in the open settings window.
    template <class W> W* Field(const char* name)
    {
        QDialog* dialog = m_sane.GetOptionsDialog();
        return dialog ? dialog->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }

    // Chooses an entry of a list field with the arrow keys, as a person
    // would; the window builds its fields again after each change.
    void Choose(const char* name, const QString& value)
    {
        // Each pass looks the field up afresh and moves one row towards the target. From row 0 to
        // row 2 takes two Down presses, and the third pass sees the match and returns. The limit
        // of 20 passes turns a list that refuses to move into a failure instead of an endless
        // loop.
        for (int step = 0; step < 20; ++step) {
            QComboBox* list = Field<QComboBox>(name);
            ASSERT_NE(list, nullptr) << name;
            const int target = list->findText(value);
            ASSERT_GE(target, 0) << name << " has no " << value.toStdString();
            if (list->currentIndex() == target)
                return;
            list->setFocus();
            QTest::keyClick(list, target > list->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            QCoreApplication::processEvents();
        }
        FAIL() << name << " did not take " << value.toStdString();
    }

    // Types a number into a field and confirms it with Return.
    void Type(const char* name, const QString& text)
    {
        QAbstractSpinBox* field = Field<QAbstractSpinBox>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        // Selecting everything first makes the typed text replace the old value. Return commits
        // it, and processEvents() lets the window react before the next field is looked up.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    void Check(const char* name)
    {
        QCheckBox* box = Field<QCheckBox>(name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(box->isEnabled()) << name;
        // A box that is already checked is left alone, as a click would clear it. The click goes
        // near the left edge, where the box itself is drawn, because the centre of a wide widget
        // can lie beyond its label.
        if (!box->isChecked())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
        // Looked up again because the window may have rebuilt its fields after the click, which
        // would leave box dangling.
        ASSERT_TRUE(Field<QCheckBox>(name)->isChecked()) << name;
    }

    // One session: the settings made in the window, Scan pressed, the
    // window closed once `images` arrived or the scan ended.
    void Scan(const std::function<void()>& settings, size_t images)
    {
        UT_TWAIN* twain = UT_TWAIN::CreateInstance();
        ASSERT_EQ(twain->openDS(), 0) << "SANE's test device did not open";
        // Queued before enableDS() because that call runs the window and returns only after it has
        // closed; the timer fires in its event loop. Scan() is still on the stack then, so the
        // lambda can hold its parameters by reference.
        QTimer::singleShot(0, [&] {
            // Whatever fails below, the window closes in the end.
            WaitThenClose(images, 3000);
            // A failed ASSERT inside Choose(), Type() or Check() returns from that helper alone,
            // so the steps after it still run, including the press on Scan.
            settings();
            QPushButton* scan = Field<QPushButton>("scan");
            ASSERT_NE(scan, nullptr);
            QTest::mouseClick(scan, Qt::LeftButton);
        });
        EXPECT_EQ(twain->enableDS(&m_listener), 0);
    }

    // Looks again every 10 ms, so 3000 polls allow at least 30 seconds. It waits for the image
    // count and also for an enabled Close button, since a click on a disabled button would be
    // lost. When the polls run out it clicks regardless. The timer holds this, so the fixture must
    // outlive the chain.
    void WaitThenClose(size_t images, int polls)
    {
        QTimer::singleShot(10, [this, images, polls] {
            // The window's buttons are off while a scan runs.
            QPushButton* close = Field<QPushButton>("close");
            const bool busy = close && !close->isEnabled();
            if ((busy || m_listener.m_images.size() < images) && polls > 0)
                return WaitThenClose(images, polls - 1);
            if (close)
                QTest::mouseClick(close, Qt::LeftButton);
        });
    }

    // scanimage's picture with the same settings.
    static Pnm Reference(const QStringList& options)
    {
        QProcess process;
        process.start(QStringLiteral("scanimage"),
            QStringList {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm"),
                QStringLiteral("--test-picture"), QStringLiteral("Color pattern")}
                + options);
        // A program that does not start or takes over a minute gives an empty picture, whose width
        // of 0 then fails the caller's comparison.
        if (!process.waitForFinished(60000))
            return Pnm();
        return ReadPnm(process.readAllStandardOutput());
    }

    static QTemporaryDir* s_config;
    UT_TWAINSane m_sane;
    twaintest::Listener m_listener;
};

QTemporaryDir* SaneTestDevice::s_config = nullptr;

// Copies the rows without the padding at their ends: with 5 used bytes in a row of 8, five are
// taken and the next row is read from byte 8. The result lines up with PNM data, whose rows follow
// each other directly.
std::vector<unsigned char> Pixels(const BM_UncompressedBitmap& bitmap, size_t rowBytes)
{
    BM_Bitmap::BufferRef ref;
    bitmap.GetRef(ref, true);
    const unsigned char* start = bitmap.GetBufferStart();
    std::vector<unsigned char> out;
    for (unsigned y = 0; y < bitmap.GetHeight(); ++y)
        out.insert(out.end(), start + size_t(y) * bitmap.GetBytesPerRow(),
            start + size_t(y) * bitmap.GetBytesPerRow() + rowBytes);
    return out;
}

TEST_F(SaneTestDevice, EachModeAndDepthMatchesScanimage)
{
    if (!HasScanimage())
        GTEST_SKIP() << "sane-utils are not installed";
    struct Case
    {
        const char* name;
        QString mode;
        QString depth;
        bool threePass;
        uint32_t format;
    };
    // The 16-bit cases expect the same 8-bit formats as their 8-bit neighbours, because the bitmap
    // keeps one byte per sample.
    const Case cases[] = {
        {"grey 8", QStringLiteral("Gray"), QStringLiteral("8"), false, BM_PixelGray8::kFormat},
        {"grey 16", QStringLiteral("Gray"), QStringLiteral("16"), false, BM_PixelGray8::kFormat},
        {"line art", QStringLiteral("Gray"), QStringLiteral("1"), false, BM_Pixel1::kFormat},
        {"colour 8", QStringLiteral("Color"), QStringLiteral("8"), false, BM_PixelRgb24::kFormat},
        {"colour 16", QStringLiteral("Color"), QStringLiteral("16"), false, BM_PixelRgb24::kFormat},
        {"three-pass colour", QStringLiteral("Color"), QStringLiteral("8"), true, BM_PixelRgb24::kFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener.m_images.clear();
        Scan(
            [&] {
                Choose("test-picture", QStringLiteral("Color pattern"));
                Choose("mode", c.mode);
                Choose("depth", c.depth);
                if (c.threePass)
                    Check("three-pass");
            },
            1);
        // CreateInstance() hands back an existing connection, so this one must go for the next
        // case to start afresh. The images stay valid, as the listener owns them.
        delete UT_TWAIN::s_instance;
        ASSERT_EQ(m_listener.m_images.size(), 1u);
        const BM_UncompressedBitmap& image = *m_listener.m_images[0];
        EXPECT_EQ(image.GetPixelFormat(), c.format);

        QStringList options {QStringLiteral("--mode"), c.mode, QStringLiteral("--depth"), c.depth};
        if (c.threePass)
            options << QStringLiteral("--three-pass=yes");
        const Pnm reference = Reference(options);
        ASSERT_GT(reference.width, 0);
        ASSERT_EQ(int(image.GetWidth()), reference.width);
        ASSERT_EQ(int(image.GetHeight()), reference.height);
        const int channels = c.mode == QStringLiteral("Color") ? 3 : 1;
        const size_t w = size_t(reference.width);
        if (c.depth == QStringLiteral("1")) {
            // PNM line art has 1 for black, our bitmaps 1 for white.
            const size_t rowBytes = (w + 7) / 8;
            const std::vector<unsigned char> ours = Pixels(image, rowBytes);
            // Bits past the image width are undefined padding and must not be compared. A width of
            // 157 needs 20 bytes, or 160 bits, so the mask is 0xFF shifted by 3, cut to 0xF8,
            // which keeps the 5 used bits. A width divisible by 8 shifts by 0 and keeps the whole
            // byte.
            const unsigned char lastMask = static_cast<unsigned char>(0xFF << (rowBytes * 8 - w));
            for (size_t y = 0; y < size_t(reference.height); ++y)
                for (size_t i = 0; i < rowBytes; ++i) {
                    const unsigned char mask = i + 1 == rowBytes ? lastMask : 0xFF;
                    ASSERT_EQ(ours[y * rowBytes + i] & mask,
                        static_cast<unsigned char>(~reference.pixels[qsizetype(y * rowBytes + i)]) & mask)
                        << "row " << y << " byte " << i;
                }
            continue;
        }
        const std::vector<unsigned char> ours = Pixels(image, w * size_t(channels));
        // For 16-bit samples the index is doubled, so our byte 3 is compared with reference byte 6
        // and the low bytes are passed over.
        const int sampleBytes = reference.maxValue > 255 ? 2 : 1;
        for (size_t i = 0; i < ours.size(); ++i)
            // A 16-bit PNM sample is big-endian: its first byte is the high one.
            ASSERT_EQ(ours[i], uchar(reference.pixels[qsizetype(i * size_t(sampleBytes))])) << "sample " << i;
    }
}

TEST_F(SaneTestDevice, AHandScanOfUnknownLengthArrivesWhole)
{
    if (!HasScanimage())
        GTEST_SKIP() << "sane-utils are not installed";
    Scan(
        [&] {
            Choose("test-picture", QStringLiteral("Color pattern"));
            Choose("mode", QStringLiteral("Gray"));
            Choose("depth", QStringLiteral("8"));
            Check("hand-scanner");
            // The test device's hand scan needs a resolution set.
            Type("resolution", QStringLiteral("50"));
        },
        1);
    ASSERT_EQ(m_listener.m_images.size(), 1u);
    const Pnm reference
        = Reference({QStringLiteral("--mode"), QStringLiteral("Gray"), QStringLiteral("--depth"), QStringLiteral("8"),
            QStringLiteral("--hand-scanner=yes"), QStringLiteral("--resolution"), QStringLiteral("50")});
    // The length is not known when a hand scan starts, so an equal height shows that no rows were
    // lost or added.
    EXPECT_EQ(int(m_listener.m_images[0]->GetWidth()), reference.width);
    EXPECT_EQ(int(m_listener.m_images[0]->GetHeight()), reference.height);
    EXPECT_EQ(m_listener.m_events.front(), "start");
    EXPECT_EQ(m_listener.m_events.back(), "end");
}

TEST_F(SaneTestDevice, AFeederIsScannedUntilItIsEmpty)
{
    Scan(
        [&] {
            Choose("mode", QStringLiteral("Gray"));
            Choose("source", QStringLiteral("Automatic Document Feeder"));
            // Every field lies inside the window, however long its entries.
            QDialog* dialog = m_sane.GetOptionsDialog();
            for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
                if (list->isVisibleTo(dialog)) {
                    // The right edge of the list in window coordinates: a list at x 200 that is
                    // 150 wide ends at 350 and would fail in a window 340 wide.
                    EXPECT_LE(list->mapTo(dialog, QPoint(list->width(), 0)).x(), dialog->width())
                        << list->objectName().toStdString();
                }
            }
        },
        10);
    // The test device's feeder holds ten sheets.
    EXPECT_EQ(m_listener.m_images.size(), 10u);
    // The ten sheets make up one session, so the end is reported once and not after each sheet.
    EXPECT_EQ(std::count(m_listener.m_events.begin(), m_listener.m_events.end(), "end"), 1);
}

TEST_F(SaneTestDevice, TheChosenSourceIsTheOneOpened)
{
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    int offered = 0;
    // Answers the chooser from a timer, because selectDS() blocks while its dialog is open. It
    // calls itself again until the list has entries; when the polls run out it rejects the dialog
    // so that selectDS() can return and the test fails instead of hanging. The references it holds
    // stay valid because selectDS() is called from this same function.
    std::function<void(int)> answer = [&](int polls) {
        QTimer::singleShot(10, [&, polls] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* list = chooser ? chooser->findChild<QListWidget*>(QStringLiteral("devices")) : nullptr;
            if (!list || list->count() == 0) {
                if (polls > 0)
                    answer(polls - 1);
                else if (chooser)
                    chooser->reject();
                return;
            }
            offered = list->count();
            // The second device, picked with the mouse, then OK.
            QListWidgetItem* second = list->item(1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());
            auto* buttons = chooser->findChild<QDialogButtonBox*>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    };
    answer(3000);
    ASSERT_EQ(twain->selectDS(), 0);
    EXPECT_EQ(offered, 2) << "test:0 and test:1";
    ASSERT_EQ(twain->openDS(), 0);
    // The name is stored with its length in the first byte: "test:1" has 6 in name[0] and its text
    // from name + 1 on.
    const TW_STR32& name = twain->GetSourceIdentity().ProductName;
    EXPECT_EQ(std::string(name + 1, size_t(name[0])), "test:1");
}

} // namespace
