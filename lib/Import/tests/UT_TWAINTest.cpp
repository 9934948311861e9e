/*
 * Tests the TWAIN session logic of UT_TWAIN without a scanner, using a fake manager that plays
 * both the source manager and the device. UT_TWAIN calls FakeDevice::Entry(), which logs each
 * request under a short name, can refuse it, and posts device messages back through the registered
 * callback. The tests then check the call log, the listener's events and bitmaps, the messages
 * shown and the state number. The Twain fixture installs the fake before a connection is created
 * and deletes the connection before the fake goes.
 */
#include "UT_TWAIN.h"

#include "BM_PixelMap.h"
#include "UT_MessageHandler.h"
#include "UT_TWAINManager.h"
#include "UT_TWAINTestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace TWAIN;

// A scanner that holds its images ready: one strip of all rows each. It
// asks for a transfer as soon as it is enabled and to be closed once its
// last image was taken.
class FakeDevice : public UT_TWAINManager
{
public:
    struct Image
    {
        TW_IMAGEINFO info;
        std::vector<unsigned char> rows;
        uint32_t bytesPerRow = 0;
    };

    uint16_t Entry(TW_IDENTITY*, TW_IDENTITY*, uint32_t group, uint16_t dataType, uint16_t message, void* data) override
    {
        const std::string name = Name(group, dataType, message);
        // Logged before the refusal check, so a refused call still shows up in m_calls.
        m_calls.push_back(name);
        if (m_refuse.count(name))
            return TWRC_FAILURE;
        if (name == "register") {
            m_callback = *static_cast<TW_CALLBACK*>(data);
        } else if (name == "enable") {
            Post(MSG_XFERREADY);
        } else if (name == "info") {
            if (m_next >= m_images.size())
                return TWRC_FAILURE;
            *static_cast<TW_IMAGEINFO*>(data) = m_images[m_next].info;
            m_row = 0;
        } else if (name == "setup") {
            static_cast<TW_SETUPMEMXFER*>(data)->Preferred = 1 << 16;
        } else if (name == "strip") {
            auto* strip = static_cast<TW_IMAGEMEMXFER*>(data);
            const Image& image = m_images[m_next];
            // The whole image goes out as one strip without a look at the buffer size, so test
            // images must be small. A 5 x 3 grey image is 15 bytes at 5 per row, which gives 3
            // rows.
            const uint32_t rows = uint32_t(image.rows.size() / image.bytesPerRow);
            std::copy(image.rows.begin(), image.rows.end(), strip->Memory.TheMem);
            strip->BytesPerRow = image.bytesPerRow;
            strip->Rows = rows;
            strip->YOffset = 0;
            return TWRC_XFERDONE;
        } else if (name == "endxfer") {
            ++m_next;
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            // With two images the count is 1 after the first and 0 after the second, and at 0 the
            // device asks to be closed.
            pending->Count = int16_t(m_images.size() - m_next);
            if (pending->Count == 0)
                Post(MSG_CLOSEDSREQ);
        } else if (name == "reset") {
            // Drops what is still pending without moving m_next, then asks to be closed just as
            // after a last image.
            static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
            Post(MSG_CLOSEDSREQ);
        }
        return TWRC_SUCCESS;
    }

    // Sends the message from the event loop and not from inside Entry(), so UT_TWAIN has finished
    // the call that caused it before its callback runs.
    void Post(uint16_t message)
    {
        QTimer::singleShot(0, [this, message] {
            if (m_callback.CallBackProc)
                m_callback.CallBackProc(nullptr, nullptr, DG_CONTROL, 0, message, nullptr);
        });
    }

    // Turns a request into the word used in m_calls and m_refuse. All three parts are needed,
    // since MSG_GET alone stands for "setup", "info" and "strip". An unlisted request becomes "?",
    // which Entry() logs and answers with success.
    static std::string Name(uint32_t group, uint16_t dataType, uint16_t message)
    {
        static const std::map<std::tuple<uint32_t, uint16_t, uint16_t>, std::string> names = {
            {{DG_CONTROL, DAT_PARENT, MSG_OPENDSM}, "openDSM"},
            {{DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM}, "closeDSM"},
            {{DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK}, "register"},
            {{DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT}, "select"},
            {{DG_CONTROL, DAT_IDENTITY, MSG_OPENDS}, "openDS"},
            {{DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS}, "closeDS"},
            {{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS}, "enable"},
            {{DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS}, "disable"},
            {{DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET}, "setup"},
            {{DG_IMAGE, DAT_IMAGEINFO, MSG_GET}, "info"},
            {{DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET}, "strip"},
            {{DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER}, "endxfer"},
            {{DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET}, "reset"},
        };
        const auto found = names.find({group, dataType, message});
        return found == names.end() ? "?" : found->second;
    }

    // An image of w x h pixels of one kind, every byte `value`.
    void AddImage(int w, int h, int spp, int bpp, unsigned char value)
    {
        Image image;
        image.info.ImageWidth = w;
        image.info.ImageLength = h;
        image.info.SamplesPerPixel = int16_t(spp);
        image.info.BitsPerPixel = int16_t(bpp);
        for (int i = 0; i < spp; ++i)
            image.info.BitsPerSample[i] = int16_t(bpp / spp);
        // Rounded up to whole bytes, with no further padding: 8 pixels of 1 bit take 1 byte, 5
        // would also take 1, and 2 pixels of 24 bits take 6.
        image.bytesPerRow = uint32_t((w * bpp + 7) / 8);
        image.rows.assign(size_t(image.bytesPerRow) * size_t(h), value);
        m_images.push_back(image);
    }

    std::vector<std::string> m_calls;
    // Names of requests, as Name() gives them, that Entry() answers with TWRC_FAILURE.
    std::set<std::string> m_refuse;
    std::vector<Image> m_images;
    // The image that "info" and "strip" serve; "endxfer" alone advances it, so an image is not
    // offered again once its transfer has ended.
    size_t m_next = 0;
    uint32_t m_row = 0;
    TW_CALLBACK m_callback;
};

// Records messages in place of showing them, so a test does not stop at a dialog and can compare
// the text.
class Messages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_shown.push_back({type, text.utf8()});
        return 1;
    }
    std::vector<std::pair<MessageType, std::string>> m_shown;
};

class Twain : public ::testing::Test
{
protected:
    Twain()
    {
        twaintest::EnsureApplication();
        UT_TWAIN::SetManager(&m_device);
    }
    ~Twain() override
    {
        // Deleting the connection sends "closeDS" and "closeDSM" to the manager, so m_device must
        // still exist and still be installed here.
        delete UT_TWAIN::s_instance;
        UT_TWAIN::SetManager(nullptr);
    }

    FakeDevice m_device;
    twaintest::Listener m_listener;
    Messages m_messages;
    // Declared after m_messages so that it is destroyed first and does not outlive the handler it
    // points to.
    UT_MsgHandlerSetter m_setter {&m_messages};
};

TEST_F(Twain, OneConnectionAtATimeClosedInOrder)
{
    UT_TWAIN* first = UT_TWAIN::CreateInstance();
    EXPECT_EQ(UT_TWAIN::CreateInstance(), first);
    EXPECT_EQ(first->GetState(), 3) << "registering the callback opened the manager";
    ASSERT_EQ(first->openDS(), 0);
    EXPECT_EQ(first->GetState(), 4);
    // Emptied so that the log compared below holds the closing calls alone.
    m_device.m_calls.clear();
    delete first;
    EXPECT_EQ(UT_TWAIN::s_instance, nullptr);
    EXPECT_EQ(m_device.m_calls, (std::vector<std::string> {"closeDS", "closeDSM"}));
}

TEST_F(Twain, ASourceThatDoesNotOpenIsNotStarted)
{
    m_device.m_refuse = {"openDS"};
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    // openDS() was not called first: enableDS() opens the source itself, and when that fails it
    // returns -1 without a Start() to the listener.
    EXPECT_EQ(twain->enableDS(&m_listener), -1);
    EXPECT_TRUE(m_listener.m_events.empty());
    EXPECT_EQ(twain->GetState(), 3);
}

TEST_F(Twain, PendingImagesAreAllDeliveredThenTheSourceClosesOnRequest)
{
    m_device.AddImage(5, 3, 1, 8, 40);
    m_device.AddImage(2, 2, 3, 24, 90);
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    EXPECT_EQ(twain->enableDS(&m_listener), 0);
    EXPECT_EQ(m_listener.m_events, (std::vector<std::string> {"start", "image", "image", "end"}));
    ASSERT_EQ(m_listener.m_images.size(), 2u);
    EXPECT_EQ(m_listener.m_images[0]->GetPixelFormat(), BM_PixelGray8::kFormat);
    EXPECT_EQ(m_listener.m_images[1]->GetPixelFormat(), BM_PixelRgb24::kFormat);
    EXPECT_EQ(m_listener.m_images[1]->GetWidth(), 2u);
    // Back from enabled to open: the close request ends the session but leaves the source open for
    // another one.
    EXPECT_EQ(twain->GetState(), 4);
}

TEST_F(Twain, BitmapKindFollowsTheImageAndTheListener)
{
    struct Case
    {
        const char* name;
        int spp, bpp;
        bool wantsGrey;
        uint32_t format;
    };
    const Case cases[] = {
        {"line art", 1, 1, false, BM_Pixel1::kFormat},
        {"line art for a grey listener", 1, 1, true, BM_PixelGray8::kFormat},
        {"16-bit grey", 1, 16, false, BM_PixelGray8::kFormat},
        {"48-bit colour", 3, 48, false, BM_PixelRgb24::kFormat},
        {"colour for a grey listener", 3, 24, true, BM_PixelGray8::kFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a device of its own, since m_next is not rewound. The connection is
        // declared after the device and the listener, so it is destroyed before them and closes on
        // a live device.
        FakeDevice device;
        UT_TWAIN::SetManager(&device);
        device.AddImage(8, 2, c.spp, c.bpp, 0xFF);
        twaintest::Listener listener(c.wantsGrey);
        std::unique_ptr<UT_TWAIN> twain(UT_TWAIN::CreateInstance());
        twain->enableDS(&listener);
        ASSERT_EQ(listener.m_images.size(), 1u);
        EXPECT_EQ(listener.m_images[0]->GetPixelFormat(), c.format);
    }
    // The last case's device is gone by now, so the manager must not go on pointing to it.
    UT_TWAIN::SetManager(&m_device);
}

TEST_F(Twain, ARefusedImageDescriptionEndsTheSessionWithEnd)
{
    m_device.AddImage(5, 3, 1, 8, 40);
    m_device.m_refuse = {"info"};
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    EXPECT_EQ(twain->enableDS(&m_listener), 0);
    // The source was already enabled when the description failed, so the listener has had its
    // start and must also get its end.
    EXPECT_EQ(m_listener.m_events, (std::vector<std::string> {"start", "end"}));
    EXPECT_EQ(twain->GetState(), 4);
}

TEST_F(Twain, AnImageTooLargeForMemoryIsDroppedWithAMessage)
{
    m_device.AddImage(1, 1, 3, 24, 0);
    // Just the description is enlarged; the stored rows stay at one pixel. At 3 bytes per pixel it
    // announces 30,000,000,000 bytes, more than 32 bits can count.
    m_device.m_images[0].info.ImageWidth = 100000;
    m_device.m_images[0].info.ImageLength = 100000;
    m_device.AddImage(2, 2, 1, 8, 0);
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    EXPECT_EQ(twain->enableDS(&m_listener), 0);
    EXPECT_EQ(m_listener.m_events, (std::vector<std::string> {"start", "end"})) << "its pending images dropped";
    ASSERT_EQ(m_messages.m_shown.size(), 1u);
    EXPECT_EQ(m_messages.m_shown[0].second,
        "There is not enough memory for the scanned image. Scan at a lower resolution or a smaller area.");
    // The pending images are cancelled with "reset", so the small second image is not delivered
    // either, and no strip is requested for the large one.
    EXPECT_NE(std::find(m_device.m_calls.begin(), m_device.m_calls.end(), "reset"), m_device.m_calls.end());
    EXPECT_EQ(std::find(m_device.m_calls.begin(), m_device.m_calls.end(), "strip"), m_device.m_calls.end());
}

TEST_F(Twain, TransferMessagesBeforeTheSourceIsEnabledAreIgnored)
{
    m_device.AddImage(2, 2, 1, 8, 0);
    UT_TWAIN* twain = UT_TWAIN::CreateInstance();
    ASSERT_EQ(twain->openDS(), 0);
    // The source is open but not enabled, so this message comes too early. processEvents() runs
    // anything it might have queued, so that a wrongly started transfer would show up as "info" in
    // the log.
    UT_TWAIN::TWAIN_callback(nullptr, nullptr, DG_CONTROL, 0, MSG_XFERREADY, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(std::find(m_device.m_calls.begin(), m_device.m_calls.end(), "info"), m_device.m_calls.end());
    EXPECT_EQ(twain->GetState(), 4);
}

} // namespace
