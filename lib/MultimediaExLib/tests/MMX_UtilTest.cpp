/*
 * Exercises MMX_Util's format table, MIME lookup, error reports and media back end check. Tests
 * that expect reports install a RecordingHandler through a UT_MsgHandlerSetter on the stack, then
 * count and search the texts it gathered. The last test swaps in a start function through a static
 * call, so it sets it back to null before it ends.
 */
#include "MMX_Util.h"
#include "MMX_TestSupport.h"
#include "QT_Init.h"

#include <gtest/gtest.h>

using namespace mmx_test;

TEST(MMXUtil, ImportFilterListsEveryFormatInTableOrder)
{
    UT_String extension;
    UT_String filter;
    ASSERT_TRUE(MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(extension, UT_String(u"wav"));
    EXPECT_EQ(filter,
        UT_String(u"All supported sound files (*.aif *.aifc *.aiff *.mp3 *.au *.wav *.wave *.m4a );;"
                  u"AIFF (*.aif *.aifc *.aiff);;MP3 - mpeg1 layer3 (*.mp3);;SUN uLaw (*.au);;Wave (*.wav *.wave);;"
                  u"m4a (*.m4a);;All files (*)"));

    // The made-up row proves that the call replaces the table's contents instead of adding to
    // them.
    MMX_Util::FormatTable table {{"x", {"y"}}};
    ASSERT_TRUE(MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(table));
    EXPECT_EQ(table, MMX_Util::GetSupportedFormat());
    EXPECT_EQ(table.size(), 5u);
}

TEST(MMXUtil, IsFormatSupportedIgnoresCaseAndAcceptsMovies)
{
    // "mov" and "moov" pass although the import filter does not list them; "wav " fails because
    // the extension is not trimmed.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"WAV", true},
        {u"Aiff", true},
        {u"au", true},
        {u"mov", true},
        {u"MOOV", true},
        {u"aifc", true},
        {u"wave", true},
        {u"m4a", true},
        {u"mp3", true},
        {u"ogg", false},
        {u"", false},
        {u"wav ", false},
        {u"txt", false},
        {u"mp4", false},
    };
    for (const auto& [extension, expected] : cases)
        EXPECT_EQ(MMX_Util::IsFormatSupported(UT_String(extension)), expected) << UT_String(extension).utf8();
}

TEST(MMXUtil, MimeTypeComesFromTheExtension)
{
    std::string mime;
    EXPECT_TRUE(MMX_Util::GetMimeTypeFromName(UT_String(u"voice.WAV"), mime));
    EXPECT_EQ(mime, "audio/x-wav");
    EXPECT_TRUE(MMX_Util::GetMimeTypeFromName(UT_String(u"a.b.m4a"), mime));
    EXPECT_EQ(mime, "audio/mp4");
    // A marker value shows that failed lookups leave the output alone.
    mime = "unchanged";
    EXPECT_FALSE(MMX_Util::GetMimeTypeFromName(UT_String(u"noextension"), mime));
    // A dot at the start of the name does not begin an extension.
    EXPECT_FALSE(MMX_Util::GetMimeTypeFromName(UT_String(u".wav"), mime));
    EXPECT_EQ(mime, "unchanged");
    EXPECT_EQ(MMX_Util::GetNameExtension(UT_String(u"x.tar.gz")), UT_String(u"gz"));
    EXPECT_EQ(MMX_Util::GetNameExtension(UT_String(u".wav")), UT_String());
}

TEST(MMXUtil, MissingFileIsReportedOnceOtherErrorsEveryTime)
{
    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    MMX_Util::InvalidFormatError(UT_String(u"a.wav"), -43);
    MMX_Util::InvalidFormatError(UT_String(u"b.wav"), -43);
    ASSERT_EQ(handler.m_texts.size(), 1u);
    EXPECT_NE(handler.m_texts[0].find(u"a.wav"), UT_String::npos);
    // Code 0 is reported again even for the same name: one earlier text plus two makes three.
    MMX_Util::InvalidFormatError(UT_String(u"c.wav"), 0);
    MMX_Util::InvalidFormatError(UT_String(u"c.wav"), 0);
    EXPECT_EQ(handler.m_texts.size(), 3u);
    EXPECT_NE(handler.m_texts[2].find(u"c.wav"), UT_String::npos);
}

TEST(MMXUtil, MediaBackEndHasTheDecodersAndAMissingOneIsReported)
{
    EXPECT_EQ(MMX_Util::CheckMediaBackEnd(), 0);
    EXPECT_TRUE(MMX_Util::Initialize());
    EXPECT_EQ(QT_Init::InitQTML(), 0);

    RecordingHandler handler;
    UT_MsgHandlerSetter setter(&handler);
    QT_Init::SetStartFunction([] { return MMX_Util::kMissingBackEnd; });
    // Initialize succeeded above, so this failure shows that the earlier success is not simply
    // remembered.
    EXPECT_FALSE(MMX_Util::Initialize());
    EXPECT_EQ(handler.m_texts.size(), 1u);
    QT_Init::SetStartFunction(nullptr);
}
