/*
 * Tests PL_Clipboard against a real Qt clipboard on the offscreen platform. SetData's output is
 * read back raw through Qt as well as through GetData, and PutRaw places payloads that SetData
 * would not write. Together they fix the format, one marker byte of 1 followed by the data, and
 * what GetData answers when that format is broken.
 */
#include "PL_Clipboard.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include "DB_MemFile.h"

namespace {

class ClipboardTest : public ::testing::Test
{
protected:
    // The clipboard needs a QGuiApplication, and Qt allows one at a time, so the whole suite
    // shares it. The platform must be set before it is constructed, and argc and argv are static
    // because Qt keeps using them for as long as the application lives.
    static void SetUpTestSuite()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "DragDropLib_tests";
        static char* argv[] = {name, nullptr};
        s_app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }

    static void PutRaw(const char* format, const QByteArray& bytes)
    {
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        auto content = new QMimeData;
        content->setData(QString::fromUtf8(format), bytes);
        QGuiApplication::clipboard()->setMimeData(content);
    }

    static QGuiApplication* s_app;
};

QGuiApplication* ClipboardTest::s_app = nullptr;

std::vector<unsigned char> Bytes(const DB_MemFile& stream)
{
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetLength()};
}

} // namespace

TEST_F(ClipboardTest, RoundTripCarriesTheUnreadRestBehindTheMarker)
{
    DB_MemFile source;
    const unsigned char data[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    source.Write(data, 10);
    // Reading 4 of the 10 bytes leaves 14 to 19 unread; SetData must send those six and move the
    // position to the end.
    unsigned char skipped[4];
    source.Read(skipped, 4);

    const UT_String format = PL_Clipboard::GetSplinePointClipboardFormat();
    EXPECT_EQ(format, UT_String(u"Doodlet Spline Point"));
    ASSERT_TRUE(PL_Clipboard::SetData(source, format));
    EXPECT_EQ(source.GetPos(), 10u);

    const QByteArray raw = QGuiApplication::clipboard()->mimeData()->data(format.ToQString());
    // Six data bytes and the marker make 7.
    ASSERT_EQ(raw.size(), 7);
    EXPECT_EQ(raw[0], 1);

    EXPECT_TRUE(PL_Clipboard::IsDataAvailable(format));
    EXPECT_FALSE(PL_Clipboard::IsDataAvailable(UT_String(u"Doodlet Exposure")))
        << "setting one format removes every other";

    DB_MemFile target;
    ASSERT_TRUE(PL_Clipboard::GetData(target, format));
    EXPECT_EQ(Bytes(target), (std::vector<unsigned char> {14, 15, 16, 17, 18, 19}));
}

TEST_F(ClipboardTest, MissingFormatAnswersFalse)
{
    PutRaw("text/plain", "hello");
    DB_MemFile target;
    EXPECT_FALSE(PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat()));
    EXPECT_FALSE(PL_Clipboard::GetData(target, PL_Clipboard::GetSplinePointClipboardFormat()));
    EXPECT_EQ(target.GetLength(), 0u);
}

// True means that the format was present, not that data arrived, so callers must look at the
// target's length. The three payloads are an empty one, one with a wrong marker and a marker with
// nothing behind it.
TEST_F(ClipboardTest, PayloadWithoutMarkerOrEmptyWritesNothingButAnswersTrue)
{
    const char* format = "Doodlet Spline Point";
    for (const QByteArray& payload : {QByteArray(), QByteArray("\x02\x05\x06", 3), QByteArray("\x01", 1)}) {
        PutRaw(format, payload);
        DB_MemFile target;
        EXPECT_TRUE(PL_Clipboard::GetData(target, UT_String(u"Doodlet Spline Point")));
        EXPECT_EQ(target.GetLength(), 0u) << payload.size();
    }
}

TEST_F(ClipboardTest, OversizedPayloadIsRefused)
{
    // One marker and kMaxPayload + 1 data bytes are over the limit whether or not the marker is
    // counted. The marker is valid, so the refusal comes from the size; a wrong marker would have
    // answered true.
    QByteArray huge(static_cast<qsizetype>(PL_Clipboard::kMaxPayload) + 2, '\0');
    huge[0] = 1;
    PutRaw("Doodlet Spline Point", huge);
    huge.clear();
    DB_MemFile target;
    EXPECT_FALSE(PL_Clipboard::GetData(target, UT_String(u"Doodlet Spline Point")));
    EXPECT_EQ(target.GetLength(), 0u);
}
