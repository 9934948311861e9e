/*
 * Drives a capture session against a scripted driver and compares the signals it emits, in order,
 * with an expected log. Results reach the session in two ways: as the return of a driver call, or
 * later through sessionCapture, where the "type" parameter tells captures (0) from previews (1).
 * The tests cover both ways, including receivers that cancel, deliver more pages or delete the
 * session from inside a signal. The last tests check how property values are converted on their
 * way to and from the driver.
 */
#include "IMA_Session.h"

#include "ImaFakeDriver.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The session and its fake driver, with every signal written down in order.
struct ImaSessionFixture
{
    ImaSessionFixture()
        : fake(new ImaFakeSession)
        , session(nullptr, nullptr, fake, nullptr)
    {
        imaTestApplication();
        QObject::connect(&session, &IMA_Session::captureBegin, [this] { log.push_back("begin"); });
        // captured and previewed each exist for a buffer and for an image, so qOverload has to
        // pick one. The buffer signal is expected first.
        QObject::connect(&session, qOverload<IMA_PixelData*>(&IMA_Session::captured),
            [this](IMA_PixelData* b) { log.push_back(b ? "buffer" : "no buffer"); });
        // Logs the top left pixel in hex, which tells the one-colour pages apart; a null image
        // logs 0. The hook runs after the entry is written, so whatever it sets off is logged
        // behind the image.
        QObject::connect(&session, qOverload<QImage>(&IMA_Session::captured), [this](const QImage& image) {
            log.push_back("image " + QString::number(image.isNull() ? 0 : image.pixel(0, 0), 16).toStdString());
            if (onImage)
                onImage();
        });
        QObject::connect(&session, &IMA_Session::captureStatus,
            [this](double done) { log.push_back("status " + QString::number(done).toStdString()); });
        QObject::connect(&session, &IMA_Session::captureCancelled, [this] { log.push_back("cancelled"); });
        QObject::connect(&session, &IMA_Session::captureEnd, [this] { log.push_back("end"); });
        QObject::connect(&session, qOverload<IMA_PixelData*>(&IMA_Session::previewed),
            [this](IMA_PixelData*) { log.push_back("preview buffer"); });
        QObject::connect(&session, qOverload<QImage>(&IMA_Session::previewed),
            [this](const QImage&) { log.push_back("preview image"); });
    }

    // Must stay declared before session, whose initialiser uses it. The session owns the fake and
    // deletes it.
    ImaFakeSession* fake;
    IMA_Session session;
    std::vector<std::string> log;
    // Lets a test act from inside the image signal. It may stay empty, hence the check before the
    // call.
    std::function<void()> onImage;
};

TEST(ImaSession, FeederCaptureSignalsInOrder)
{
    const QRgb red = 0xffff0000u;
    const QRgb green = 0xff00ff00u;
    const QRgb blue = 0xff0000ffu;
    struct Case
    {
        const char* what;
        std::vector<QImage> pages;
        int cancelAfterPage; // 0: never
        std::vector<std::string> expected;
        int captureCalls;
    };
    // The fake asks for more as long as its list has further pages, so of three pages the first
    // two are followed by a status and the last by "end". Cancelling puts "cancelled" in place of
    // the status, and the driver is not called for page two. A null page costs a second driver
    // call but logs nothing, and the blue page behind it is not fetched although the fake asked
    // for more.
    const std::vector<Case> cases = {
        {"three pages", {imaTestPage(red), imaTestPage(green), imaTestPage(blue)}, 0,
            {"begin", "buffer", "image ffff0000", "status 0.01", "buffer", "image ff00ff00", "status 0.01", "buffer",
                "image ff0000ff", "end"},
            3},
        {"cancelled between pages", {imaTestPage(red), imaTestPage(green), imaTestPage(blue)}, 1,
            {"begin", "buffer", "image ffff0000", "cancelled", "end"}, 1},
        {"a null page ends the run", {imaTestPage(red), QImage(), imaTestPage(blue)}, 0,
            {"begin", "buffer", "image ffff0000", "status 0.01", "end"}, 2},
        {"one page, no feeder", {imaTestPage(green)}, 0, {"begin", "buffer", "image ff00ff00", "end"}, 1},
    };
    for (const Case& c : cases) {
        ImaSessionFixture f;
        f.fake->pages = c.pages;
        int pagesSeen = 0;
        f.onImage = [&] {
            // The count is 1 at the first image, so a cancelAfterPage of 0 never matches.
            if (++pagesSeen == c.cancelAfterPage) {
                EXPECT_TRUE(f.session.cancelCapture());
            }
        };
        const QImage last = f.session.capture();
        EXPECT_EQ(f.log, c.expected) << c.what;
        EXPECT_EQ(f.fake->captureCalls, c.captureCalls) << c.what;
        // The last page captured comes back, not a page that brought nothing.
        ASSERT_FALSE(last.isNull()) << c.what;
        // pagesSeen counts only pages that brought an image. In the null page case it stays at 1,
        // so the red page at index 0 is expected back.
        EXPECT_EQ(last.pixel(0, 0), c.pages[std::size_t(pagesSeen - 1)].pixel(0, 0)) << c.what;
    }
}

// The receiver deletes the session in the buffer signal, before the image signal is due. Neither
// the capture loop nor the delivered path may touch the session afterwards, so no captureEnd is
// expected in either case.
TEST(ImaSession, ReceiverMayDeleteTheSessionMidCapture)
{
    imaTestApplication();
    struct Case
    {
        bool delivered;
    };
    for (const Case c : {Case {false}, Case {true}}) {
        auto* fake = new ImaFakeSession;
        bool driverSessionGone = false;
        fake->destroyed = &driverSessionGone;
        // Two pages make the fake ask for more, so a loop that overlooked the deletion would go on
        // to the second one.
        fake->pages = {imaTestPage(0xffff0000u), imaTestPage(0xff00ff00u)};
        auto* session = new IMA_Session(nullptr, nullptr, fake, nullptr);
        int ends = 0;
        QObject::connect(session, &IMA_Session::captureEnd, [&ends] { ++ends; });
        QObject::connect(
            session, qOverload<IMA_PixelData*>(&IMA_Session::captured), [session](IMA_PixelData*) { delete session; });
        if (c.delivered) {
            IMA_ParametersImpl result;
            result.setUInteger("type", 0);
            IMA_PixelData_QImage buffer(0x200102ull);
            // The test's own reference keeps a release within the session from deleting this stack
            // object.
            buffer.incRef();
            session->sessionCapture(&result, &buffer, false);
        } else {
            // The first page is still returned, so the image must not depend on the session that
            // emitted it.
            EXPECT_EQ(session->capture().pixel(0, 0), 0xffff0000u);
        }
        // Deleting the session takes its driver session along, which the fake reports from its
        // destructor.
        EXPECT_TRUE(driverSessionGone);
        EXPECT_EQ(ends, 0);
    }
}

TEST(ImaSession, AsynchronousCaptureEndsWithItsDeliveredResult)
{
    ImaSessionFixture f;
    f.fake->deliverLater = true;
    // The fake answers with "async" set to 1 and leaves the buffer alone. capture() then returns a
    // null image, and the log stays at "begin" because no page has come yet.
    EXPECT_TRUE(f.session.capture().isNull());
    EXPECT_EQ(f.log, std::vector<std::string>({"begin"}));
}

// A delivery that arrives while another is being handed out must wait its turn. Nested handling
// would mix the signals of two pages.
TEST(ImaSession, DeliveredCapturesDuringAHandOutComeOutInOrderLater)
{
    ImaSessionFixture f;
    // Plays the driver's part: it creates the buffer with one reference, delivers it and lets go.
    auto deliver = [&f](QRgb colour, bool more) {
        IMA_ParametersImpl result;
        result.setUInteger("type", 0);
        result.setUInteger("feeder_will_send_more", more ? 1 : 0);
        auto* buffer = new IMA_PixelData_QImage(0x200102ull);
        buffer->incRef();
        buffer->setObject(new QImage(imaTestPage(colour)));
        f.session.sessionCapture(&result, buffer, false);
        buffer->decRef(); // the driver's reference: a queued capture keeps its own
    };
    bool delivered = false;
    f.onImage = [&] {
        // The queued pages run this hook too. Without the flag, set before delivering, each of
        // them would deliver two more.
        if (delivered)
            return;
        delivered = true;
        deliver(0xff00ff00u, true);
        deliver(0xff0000ffu, false);
    };
    QElapsedTimer clock;
    clock.start();
    deliver(0xffff0000u, true);
    // When the outer call returns only the red page is out; the green and blue ones are queued.
    EXPECT_EQ(f.log, std::vector<std::string>({"buffer", "image ffff0000"}));

    const std::vector<std::string> all
        = {"buffer", "image ffff0000", "buffer", "image ff00ff00", "buffer", "image ff0000ff", "end"};
    // Runs the event loop until all seven entries are there, for at most two seconds. Only the
    // blue page says that nothing follows, so there is a single "end", and no "begin" because
    // capture() was not called.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.log.size() == all.size(); }, 2000));
    // Measured from before the first delivery: the queued pages come after a pause and not
    // straight away.
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_EQ(f.log, all);
}

TEST(ImaSession, PreviewNowOrDeliveredLater)
{
    ImaSessionFixture f;
    // The fake sizes the buffer to 2 by 2 within the call, so the image is returned and signalled
    // at once.
    const QImage now = f.session.preview();
    EXPECT_EQ(now.size(), QSize(2, 2));
    EXPECT_EQ(f.log, std::vector<std::string>({"preview buffer", "preview image"}));

    f.log.clear();
    // The fake defers a preview only when the request has a nonzero "async". Nothing is returned
    // or signalled until the result is delivered below.
    EXPECT_TRUE(f.session.preview(true, true).isNull());
    EXPECT_TRUE(f.log.empty());

    IMA_ParametersImpl result;
    result.setUInteger("type", 1);
    IMA_PixelData_QImage buffer(0x200102ull);
    buffer.setSize(4, 4);
    f.session.sessionCapture(&result, &buffer, false);
    EXPECT_EQ(f.log, std::vector<std::string>({"preview buffer", "preview image"}));

    f.log.clear();
    result.setUInteger("type", 7); // of no kind the session knows
    f.session.sessionCapture(&result, &buffer, false);
    EXPECT_TRUE(f.log.empty());
}

TEST(ImaSession, PropertiesReadAndWrittenThroughTheDriver)
{
    ImaSessionFixture f;
    f.fake->properties.insert(QStringLiteral("max_width_px"), QVariant(qlonglong(2400)));
    f.fake->properties.insert(QStringLiteral("resolution"), QVariant(150.0));
    f.fake->properties.insert(QStringLiteral("source"), QVariant(QStringLiteral("Flatbed")));
    f.fake->properties.insert(QStringLiteral("has_properties_dialog"), QVariant(qlonglong(1)));
    // Sizes travel as a map of two numbers, width first: 640 and 480 become QSize(640, 480).
    QVariantMap pair;
    pair.insert(QStringLiteral("pair_first"), QVariant(qulonglong(640)));
    pair.insert(QStringLiteral("pair_second"), QVariant(qulonglong(480)));
    f.fake->properties.insert(QStringLiteral("size_px"), QVariant(pair));
    // A nonzero status means that the driver refused the value, so setting the resolution must
    // return false.
    f.fake->writeStatus.insert(QStringLiteral("resolution"), QVariant(qlonglong(-1)));

    EXPECT_EQ(f.session.maxWidthPixel(), 2400);
    EXPECT_EQ(f.session.property("resolution").toDouble(), 150.0);
    EXPECT_EQ(f.session.source(), QStringLiteral("Flatbed"));
    EXPECT_TRUE(f.session.hasPropertiesDialog());
    EXPECT_EQ(f.session.imageSize(), QSize(640, 480));
    // What the driver does not answer reads as nothing.
    EXPECT_EQ(f.session.maxDepth(), 0);
    EXPECT_EQ(f.session.resolutionScale(), QString());
    EXPECT_FALSE(f.session.sourceIsFeeder());
    EXPECT_TRUE(f.session.sources().isEmpty());

    EXPECT_FALSE(f.session.setSessionProperty(QStringLiteral("resolution"), QVariant(300.0)));
    // The name is present with an invalid value, so the fake passes that on in place of its usual
    // 0. The session must not take it for success.
    f.fake->writeStatus.insert(QStringLiteral("max_fps"), QVariant()); // a driver that answers no status
    EXPECT_FALSE(f.session.setSessionProperty(QStringLiteral("max_fps"), QVariant(30.0)));
    // This name has no status entry, so the fake answers 0, which counts as success.
    EXPECT_TRUE(f.session.setSessionProperty(QStringLiteral("source"), QVariant(QStringLiteral("Feeder"))));
    f.session.setImageSize(QSize(320, 200));
    const QVariantMap written = f.fake->written.value(QStringLiteral("size_px")).toMap();
    EXPECT_EQ(written.value(QStringLiteral("pair_first")).toInt(), 320);
    EXPECT_EQ(written.value(QStringLiteral("pair_second")).toInt(), 200);

    struct Case
    {
        QVariant sources;
        QStringList expected;
    };
    // The driver may answer with a string list, a mixed list or a single string. The number 1
    // becomes "1", and a lone string becomes a list of one.
    const Case cases[] = {
        {QVariant(QStringList {QStringLiteral("Flatbed"), QStringLiteral("Feeder")}),
            {QStringLiteral("Flatbed"), QStringLiteral("Feeder")}},
        {QVariant(QVariantList {QVariant(1), QVariant(QStringLiteral("b"))}),
            {QStringLiteral("1"), QStringLiteral("b")}},
        {QVariant(QStringLiteral("Only")), {QStringLiteral("Only")}},
    };
    for (const Case& c : cases) {
        f.fake->properties.insert(QStringLiteral("sources"), c.sources);
        EXPECT_EQ(f.session.sources(), c.expected);
    }
    EXPECT_TRUE(f.session.sessionPropertyList().contains(QStringLiteral("size_px")));
}

TEST(ImaSession, SettingsDialogOnlyWhenTheDriverHasOne)
{
    ImaSessionFixture f;
    // The property is not there yet, so the session must not even ask the driver for its dialog.
    f.session.showPropertiesDialog();
    EXPECT_TRUE(f.fake->dialogParents.empty());
    f.fake->properties.insert(QStringLiteral("has_properties_dialog"), QVariant(true));
    f.session.showPropertiesDialog();
    EXPECT_EQ(f.fake->dialogParents, std::vector<WId>({WId(0)})); // no window to be the parent
}

} // namespace
