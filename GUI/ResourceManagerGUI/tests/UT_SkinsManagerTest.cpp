/*
 * Checks how skins are found, numbered and searched, using skin folders written to a private
 * resources folder. The fixture writes two valid skins and two unusable ones and then has the
 * shared manager scan them. Tests choose a skin and language with SetCurrentLocale, add files at
 * different levels and compare the paths that come back. The manager outlives each test, so the
 * scan in SetUp and the choice of locale at the start of a test matter. The last test reads single
 * descriptions directly, without a scan.
 */
#include "UT_SkinsManager.h"
#include "RM_CoreResource.h"
#include "RM_TestSupport.h"

#include <QStringEncoder>

#include <chrono>

namespace {

class SkinsManager : public rmtest::ResourceTree
{
protected:
    void SetUp() override
    {
        ResourceTree::SetUp();
        WriteSkin(QStringLiteral("Classic.skin"), {{"en", "English.lproj"}, {"fr", "French.lproj"}});
        WriteSkin(QStringLiteral("b_Dark.skin"), {{"en", "en.lproj"}, {"de", "German.lproj"}});
        // Sorts between the two, without an "info.xml": no id, no shift.
        QDir().mkpath(Path(QStringLiteral("Styles/Broken.skin")));
        // Readable XML with the wrong root element; it must be left out just like a folder without
        // a description.
        Write(QStringLiteral("Styles/Wrong.skin/info.xml"), "<skin/>");
        // The scan comes after all the folders are written, and replaces what the shared manager
        // knew from an earlier test.
        Manager().GetLocalizedSkins();
    }
    static UT_SkinsManager& Manager() { return *UT_SkinsManager::GetInstance(); }
    QString Styles() const { return Path(QStringLiteral("Styles")); }
};

TEST_F(SkinsManager, ValidSkinsNumberedInNameOrderIgnoringCase)
{
    // Four folders exist, but only two have a usable description.
    ASSERT_EQ(Manager().GetSkins().size(), 2u);
    // Ignoring case, b comes before C; a plain comparison of character codes would put the capital
    // first and swap the two numbers.
    EXPECT_EQ(Manager().GetSkinName(1), UT_String(u"b_Dark.skin"));
    EXPECT_EQ(Manager().GetSkinName(2), UT_String(u"Classic.skin"));
    // Numbers start at 1, and one past the last gives an empty name rather than a failure.
    EXPECT_TRUE(Manager().GetSkinName(3).empty());
    LocaleSkinsInfo info;
    // Skin names are matched without regard to case, unlike the language codes in the next test.
    EXPECT_TRUE(Manager().GetSkin(UT_String(u"CLASSIC.SKIN"), info));
    EXPECT_EQ(info.m_id, 2u);
    EXPECT_FALSE(Manager().GetSkin(UT_String(u"Broken.skin"), info));
}

TEST_F(SkinsManager, LanguageIsMatchedExactlyOnCodeOrFolder)
{
    EXPECT_EQ(Manager().GetLang(UT_String(u"French.lproj")), UT_String(u"fr"));
    // The folder is accepted with or without its ".lproj" ending, and both forms give the language
    // code.
    EXPECT_EQ(Manager().GetLang(UT_String(u"French")), UT_String(u"fr"));
    EXPECT_EQ(Manager().GetLang(UT_String(u"de")), UT_String(u"de")); // only the second skin lists it
    // The case must match: "fr" is listed, "FR" is not.
    EXPECT_TRUE(Manager().GetLang(UT_String(u"FR")).empty());
    EXPECT_TRUE(Manager().GetLang(UT_String(u"it")).empty());
}

// The search goes from the current skin's language folder and the skin folder to its other
// language folders, then to the same places in Classic, and ends with the Styles folder itself.
TEST_F(SkinsManager, ResolutionOrderDownToClassicAndStyles)
{
    Manager().SetCurrentLocale(UT_String(u"b_dark.skin"), UT_String(u"en"));
    // The skin was asked for in lower case, but the name kept is the folder's own spelling, which
    // the expected paths rely on.
    ASSERT_EQ(Manager().GetCurrentSkin().m_folderName, UT_String(u"b_Dark.skin"));
    // Only "both.png" exists at two levels, which proves that the language folder wins over the
    // skin folder. Each other name exists at one level, so its result shows that this level is
    // searched.
    Write(QStringLiteral("Styles/b_Dark.skin/en.lproj/both.png"), "x");
    Write(QStringLiteral("Styles/b_Dark.skin/both.png"), "x");
    Write(QStringLiteral("Styles/b_Dark.skin/skinwide.png"), "x");
    Write(QStringLiteral("Styles/b_Dark.skin/German.lproj/other.png"), "x");
    // Classic gives a folder of the current skin's name for the language.
    Write(QStringLiteral("Styles/Classic.skin/en.lproj/classiclang.png"), "x");
    Write(QStringLiteral("Styles/Classic.skin/classic.png"), "x");
    Write(QStringLiteral("Styles/b_Dark.skin/backgrounds/a.png"), "x");
    const struct
    {
        const char16_t* name;
        QString expected;
    } cases[] = {
        {u"both.png", Styles() + QStringLiteral("/b_Dark.skin/en.lproj/both.png")},
        {u"skinwide.png", Styles() + QStringLiteral("/b_Dark.skin/skinwide.png")},
        {u"other.png", Styles() + QStringLiteral("/b_Dark.skin/German.lproj/other.png")},
        {u"classiclang.png", Styles() + QStringLiteral("/Classic.skin/en.lproj/classiclang.png")},
        {u"classic.png", Styles() + QStringLiteral("/Classic.skin/classic.png")},
        {u"backgrounds/", Styles() + QStringLiteral("/b_Dark.skin/backgrounds/")},
        {u"nowhere.png", Styles()},
        {u"", Styles()},
    };
    // Expectations let the loop go on after a mismatch, and the name in the message tells which
    // case it was.
    for (const auto& c : cases)
        EXPECT_EQ(Manager().GetResource(UT_String(c.name)).ToQString(), c.expected)
            << QString::fromUtf16(c.name).toStdString();
}

TEST_F(SkinsManager, UnknownSkinKeepsCurrentAndUnknownLanguageEmptiesIt)
{
    Manager().SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"fr"));
    // Both parts are unknown but are treated differently: the skin stays Classic, while the
    // language becomes empty instead of staying "fr".
    Manager().SetCurrentLocale(UT_String(u"None.skin"), UT_String(u"it"));
    EXPECT_EQ(Manager().GetCurrentSkin().m_folderName, UT_String(u"Classic.skin"));
    EXPECT_TRUE(Manager().GetCurrentLang().empty());
    // With no language folder, the skin folder itself is searched.
    Write(QStringLiteral("Styles/Classic.skin/x.png"), "x");
    // The double slash is expected: the empty language folder still has its place between the skin
    // folder and the file name.
    EXPECT_EQ(
        Manager().GetResource(UT_String(u"x.png")).ToQString(), Styles() + QStringLiteral("/Classic.skin//x.png"));
}

TEST_F(SkinsManager, ImageDirectoryStartsAtResources)
{
    Manager().SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"en"));
    // This has to be a real image, because it is also decoded below; the other tests only need a
    // file to exist.
    WriteImage(QStringLiteral("Styles/Classic.skin/English.lproj/button.png"), 4);
    EXPECT_EQ(Manager().GetImageDirectory(UT_String(u"button.png")),
        UT_String(u"Resources/Styles/Classic.skin/English.lproj/button.png"));
    // A missing image gives the full path of the Styles folder, not one shortened to start at
    // "Resources".
    EXPECT_EQ(Manager().GetImageDirectory(UT_String(u"missing.png")).ToQString(), Styles());
    EXPECT_FALSE(Manager().LoadImage(UT_String(u"button.png")).isNull());
    EXPECT_TRUE(Manager().LoadPixmap(UT_String(u"missing.png")).isNull());
}

TEST_F(SkinsManager, InstalledResolverAnswersForTheCore)
{
    Manager().SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"en"));
    Write(QStringLiteral("Styles/Classic.skin/backgrounds/a.png"), "x");
    UT_SkinsManager::InstallAsSkinResolver();
    // An expectation rather than an assertion, so that a mismatch still reaches the line that
    // removes the resolver.
    EXPECT_EQ(
        RM_CoreResource::RM_AppBGPixFolderPath().ToQString(), Styles() + QStringLiteral("/Classic.skin/backgrounds/"));
    // The resolver is shared by the whole process and would otherwise go on answering in later
    // tests.
    RM_CoreResource::SetSkinResolver({});
}

// Skin descriptions saved by other editors come in any Unicode form the XML
// reader can tell; damaged ones are refused quickly, never read for minutes.
TEST_F(SkinsManager, DescriptionsInEveryUnicodeFormAndDamagedOnesRefusedQuickly)
{
    // The accented letters make a wrong decoding visible; plain ASCII text would read the same in
    // several encodings.
    const QString body = QStringLiteral(
        "<def-skin><local><lang value=\"en\"/><folder value=\"English.lproj\"/><localized value=\"\u00c9t\u00e9\"/>"
        "</local></def-skin>");
    // The declaration says UTF-16 without a byte order, so the reader has to find the order from
    // the mark or from the bytes themselves.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + body;
    struct Case
    {
        QStringConverter::Encoding encoding;
        bool mark;
        // Refers to one of the two strings above, which outlive the table.
        const QString& text;
    } const cases[] = {{QStringConverter::Utf8, false, body}, {QStringConverter::Utf8, true, body},
        {QStringConverter::Utf16LE, true, body}, {QStringConverter::Utf16LE, false, body},
        {QStringConverter::Utf16BE, true, body}, {QStringConverter::Utf16BE, false, body},
        {QStringConverter::Utf32LE, true, body}, {QStringConverter::Utf16LE, true, declared},
        {QStringConverter::Utf16LE, false, declared}, {QStringConverter::Utf16BE, true, declared},
        {QStringConverter::Utf16BE, false, declared}};
    const QString path = Path(QStringLiteral("Styles/Encoded.skin/info.xml"));
    for (const Case& c : cases) {
        // The default flag writes no byte order mark, so those cases leave the reader with only
        // the bytes to go by.
        QStringEncoder encoder(c.encoding, c.mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        const QByteArray bytes = encoder.encode(c.text);
        Write(QStringLiteral("Styles/Encoded.skin/info.xml"), bytes);
        // A new object for each case, so that names read in an earlier pass cannot satisfy the
        // checks.
        LocaleSkinsInfo info;
        ASSERT_TRUE(Manager().LoadSkinInfo(UT_String(path), info)) << int(c.encoding) << c.mark << c.text.size();
        ASSERT_EQ(info.m_names.size(), 1u);
        EXPECT_EQ(info.m_names[0].m_name, UT_String(u"\u00c9t\u00e9"));
    }

    // The attribute names a0 to a99999 all differ, so the file is refused for something other than
    // a repeated name.
    QByteArray many = "<def-skin";
    for (int i = 0; i < 100000; ++i)
        many += " a" + QByteArray::number(i) + "='1'";
    many += "/>";
    Write(QStringLiteral("Styles/Encoded.skin/info.xml"), many);
    // A steady clock is not moved by changes to the system time, so the measured span is reliable.
    const auto start = std::chrono::steady_clock::now();
    LocaleSkinsInfo info;
    EXPECT_FALSE(Manager().LoadSkinInfo(UT_String(path), info));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
