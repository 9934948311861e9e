/*
 * Checks the QuickTime wrappers from a caller's side: exception texts, toolbox start-up, handle
 * locking and ownership, pixel layouts and atom parameters. Several tests walk a table that sets
 * each input beside its expected result. Start-up state and the current port outlive a single
 * test, so the start-up test swaps in a function of its own and takes it out at the end, and the
 * port test compares the port before and after.
 */
#include "QT_AtomContainer.h"
#include "QT_Exception.h"
#include "QT_GWorld.h"
#include "QT_Handle.h"
#include "QT_Init.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>


// gcc names the address checker one way, clang another.
#if defined(__SANITIZE_ADDRESS__)
#define QT_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The query has an #if of its own because a preprocessor without __has_feature cannot parse the
// call, even after a defined() check that came out false.
#define QT_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QT_TEST_ADDRESS_SANITIZER
// Giving the macro a value in either case lets the handle test negate it in a plain #if.
#define QT_TEST_ADDRESS_SANITIZER 0
#endif
namespace {

// A code without a known description reads "unknown", and kNullPointer is the case whose text
// carries no code in brackets.
TEST(QTException, TextIsTheDescriptionFollowedByTheCode)
{
    struct Case
    {
        int32_t code;
        const char* text;
    };
    const Case cases[] = {{-43, "File not found error(-43)"}, {-1, "unknown(-1)"}, {-8961, "No codec error(-8961)"},
        {-108, "Memory full error(-108)"}, {QT_Exception::kNullPointer, "NULL pointer exception"}};
    for (const Case& c : cases) {
        const QT_Exception e(c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.GetCode(), c.code);
    }
    // Binding the temporary to a const reference keeps it alive to the end of the test. Reading
    // through the base shows that what() is overridden, not merely hidden.
    const std::exception& base = QT_Exception(-50);
    EXPECT_STREQ(base.what(), "Parameter error(-50)");
}

TEST(QTInit, FailedStartIsTriedAgainAndASuccessfulOneNever)
{
    int calls = 0;
    int32_t answer = -2048;
    QT_Init::SetStartFunction([&] {
        ++calls;
        return answer;
    });
    // InitQTML and the version query each run the failing function, since a failure is not
    // remembered; that makes 2 calls.
    EXPECT_EQ(QT_Init::InitQTML(), -2048);
    EXPECT_EQ(QT_Init::GetQuickTimeVersion(), 0u);
    EXPECT_EQ(calls, 2);
    answer = 0;
    // The third call succeeds and is remembered, so neither the second InitQTML nor the version
    // query calls the function again and the count stays at 3.
    EXPECT_EQ(QT_Init::InitQTML(), 0);
    EXPECT_EQ(QT_Init::InitQTML(), 0);
    EXPECT_GT(QT_Init::GetQuickTimeVersion(), 0x040FFFFFu);
    EXPECT_EQ(calls, 3);
    // The lambda refers to locals of this test, so it must be replaced before they go out of
    // scope.
    QT_Init::SetStartFunction(nullptr);
    EXPECT_TRUE(QT_Init::CheckForImageCompresionMgr());
}

class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        // Both vectors grow together, so one index describes one message.
        types.push_back(type);
        texts.push_back(text.utf8());
        return 0;
    }
    std::vector<int> types;
    std::vector<std::string> texts;
};

TEST(QTInit, MissingToolboxWarningCarriesTheCallersText)
{
    RecordingHandler handler;
    // The handler is declared before the setter and so is destroyed after it, which keeps the
    // installed pointer valid for the setter's whole life.
    UT_MsgHandlerSetter setter(&handler);
    const UT_String reason(u"no decoder");
    QT_Init::QuickTimeMissingMessage(reason.units());
    // This has to be an ASSERT, because the next lines read element 0.
    ASSERT_EQ(handler.texts.size(), 1u);
    EXPECT_EQ(handler.types[0], UT_MessageHandler::kWarning);
    // The caller's text must have taken the place of the %S placeholder, so one is found and the
    // other is not.
    EXPECT_NE(handler.texts[0].find("no decoder"), std::string::npos);
    EXPECT_EQ(handler.texts[0].find("%S"), std::string::npos);
}

// The locker puts back the state it found instead of simply unlocking; otherwise a nested locker
// would unlock a handle that the outer scope still needs locked.
TEST(QTHandle, LockerLeavesAnAlreadyLockedHandleLocked)
{
    auto_handle handle(16);
    handle.get()->locked = true;
    {
        QT_HandleLocker locker(handle);
    }
    EXPECT_TRUE(handle.get()->locked);

    handle.get()->locked = false;
    {
        QT_HandleLocker locker(handle);
        EXPECT_TRUE(handle.get()->locked);
    }
    EXPECT_FALSE(handle.get()->locked);
}

TEST(QTHandle, CopiesBytesAndReleasesOwnership)
{
    const char text[] = "abc";
    auto_handle handle(text, 3);
    EXPECT_EQ(handle.size(), 3u);
    EXPECT_EQ(std::memcmp(handle.get()->bytes.data(), text, 3), 0);
    // After release the holder is empty and reports size 0, and the raw handle belongs to the
    // caller until reset gives it back.
    QT_Handle raw = handle.release();
    EXPECT_EQ(handle.size(), 0u);
    handle.reset(raw);
    EXPECT_EQ(handle.size(), 3u);
#if !QT_TEST_ADDRESS_SANITIZER
    // The address sanitizer ends the program on a failed operator new instead
    // of throwing std::bad_alloc.
    EXPECT_THROW(auto_handle(std::size_t(-1) / 2), QT_Exception);
#endif
}

TEST(QTGWorld, PixelFormatGivesChannelPositions)
{
    struct Case
    {
        uint32_t format;
        int size, r, g, b, a;
    };
    // The positions are byte offsets within a pixel. In the three-byte formats alpha is expected
    // at 3, one past the pixel's last byte, so it must not be used as an index there.
    const Case cases[] = {{32, 4, 1, 2, 3, 0}, {24, 3, 0, 1, 2, 3}, {0x42475241, 4, 2, 1, 0, 3},
        {0x52474241, 4, 0, 1, 2, 3}, {0x32344247, 3, 2, 1, 0, 3}, {0x41424752, 4, 3, 2, 1, 0}};
    for (const Case& c : cases) {
        QT_GWorld world(QT_Rect {0, 0, 2, 3}, c.format, 0, nullptr);
        unsigned char size = 0, r = 0, g = 0, b = 0, a = 0;
        world.GetPixelFormat(size, r, g, b, a);
        // Widening to int makes a mismatch print as numbers rather than characters.
        EXPECT_EQ((std::array<int, 5> {size, r, g, b, a}), (std::array<int, 5> {c.size, c.r, c.g, c.b, c.a}))
            << std::hex << c.format;
        EXPECT_EQ(world.GetPixDepth(), unsigned(c.size) * 8);
    }
}

TEST(QTGWorld, ClearImageFillsEveryRowAndPortsAreRestored)
{
    // The rectangle is given as top, left, bottom, right: 12 - 10 gives 2 rows and 23 - 20 gives 3
    // pixels a row.
    QT_GWorld world(QT_Rect {10, 20, 12, 23}, 32, 0, nullptr);
    world.ClearImage(1, 2, 3);
    for (unsigned row = 0; row < 2; ++row) {
        const unsigned char* p = world.GetPixelLine(row);
        for (unsigned x = 0; x < 3; ++x)
            EXPECT_EQ((std::array<int, 3> {p[4 * x + 1], p[4 * x + 2], p[4 * x + 3]}), (std::array<int, 3> {1, 2, 3}));
    }
    // The dummy world is the current port just for its own lifetime; whatever was current before,
    // even null, has to come back.
    QT_GWorld* before = QT_PortSaver::Current();
    {
        QT_DummyGWorld dummy;
        EXPECT_EQ(QT_PortSaver::Current(), &dummy);
    }
    EXPECT_EQ(QT_PortSaver::Current(), before);
    // The bottom and right edges lie before the top and left ones, so the size would be negative
    // and construction throws.
    EXPECT_THROW(QT_GWorld(QT_Rect {5, 5, 0, 0}, 32, 0, nullptr), QT_Exception);
}

TEST(QTAtomContainer, ParametersAreReadAndWrittenByOuterAndInnerType)
{
    QT_AtomContainer container;
    const uint32_t value = 0x01020304;
    container.Insert(1, 2, &value, sizeof value);
    uint32_t read = 0;
    EXPECT_TRUE(QT_AtomContainerGetParameter(container, 1, 2, sizeof read, &read));
    EXPECT_EQ(read, value);
    // Asking for 8 bytes of a 4-byte atom fails instead of giving a partial value.
    uint64_t tooMuch = 0;
    EXPECT_FALSE(QT_AtomContainerGetParameter(container, 1, 2, sizeof tooMuch, &tooMuch));
    EXPECT_FALSE(QT_AtomContainerGetParameter(container, 2, 1, sizeof read, &read));
    // The handle overload sizes the handle to the atom, here from 0 to 4 bytes.
    auto_handle handle(0);
    EXPECT_TRUE(QT_AtomContainerGetParameter(container, 1, 2, handle.get()));
    EXPECT_EQ(handle.size(), 4u);

    const uint16_t other = 7;
    // Setting replaces the size along with the data, so the atom shrinks from 4 bytes to 2.
    QT_AtomContainerSetParameter(container, 1, 2, sizeof other, &other);
    EXPECT_EQ(container.Find(1, 2)->size(), 2u);
    // Setting does not create an atom: the pair 3, 3 was never inserted and raises the null
    // pointer code. The try block is there to check that code, not just the exception's type.
    try {
        QT_AtomContainerSetParameter(container, 3, 3, sizeof other, &other);
        FAIL() << "no exception";
    } catch (const QT_Exception& e) {
        EXPECT_EQ(e.GetCode(), QT_Exception::kNullPointer);
    }
}

} // namespace
