/*
 * Checks how ExLayoutMgr reads layout files. Each fixture test writes its own XML into a temporary
 * folder, hands the path to a manager and compares the definitions looked up by id. The last test
 * reads the resource file instead and holds its frames against the pixels of the page images.
 */
#include "ExLayoutMgr.h"
#include "RM_CoreResource.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

class LayoutFile : public ::testing::Test
{
protected:
    // Each call overwrites the same path, so a manager built on an earlier call meets the new
    // content. The QFile destructor closes the file before the caller gets the path.
    UT_String Write(const std::string& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("export_format.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return UT_String(path);
    }
    QTemporaryDir m_dir;
};

TEST_F(LayoutFile, ReadsPagesAndFramesInFileOrderAndFirstIdWins)
{
    // The second layout repeats ID 1 with another name and landscape set, so a later element
    // replacing the first would show in both. Ranks 3 and 1 stand in that order to prove that
    // frames are not sorted by rank.
    ExLayoutMgr mgr(Write(R"(<root><!-- note -->
        <layout name="A" ID="1"><page rank="2"><image path="x/none.png"/>
          <frame rank="3" x="1" y="2" width="30" height="40"/><junk/>
          <frame rank="1" x="5" y="6" width="70" height="80"/></page>text</layout>
        <layout name="B" ID="1" landscape="true"/>
        <other ID="2"/></root>)"));
    const ExLayoutMgr::ExLayoutDef def = mgr.layout(1);
    EXPECT_EQ(def.id, 1);
    EXPECT_EQ(def.name.utf8(), "A");
    EXPECT_FALSE(def.landscape) << "no landscape attribute means portrait";
    ASSERT_EQ(def.pages.size(), 1u);
    EXPECT_EQ(def.pages[0].rank, 2);
    ASSERT_EQ(def.pages[0].frames.size(), 2u);
    EXPECT_EQ(def.pages[0].frames[0].rank, 3);
    EXPECT_EQ(def.pages[0].frames[0].width, 30);
    EXPECT_EQ(def.pages[0].frames[1].x, 5);
    EXPECT_EQ(def.pages[0].frames[1].height, 80);
    EXPECT_EQ(mgr.layout(2).id, 0) << "only elements named layout count";
    EXPECT_TRUE(mgr.layout(2).landscape) << "the default layout is landscape";
}

TEST_F(LayoutFile, BadFilesGiveNoLayoutsAndBadNumbersAreBounded)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The last case holds a complete layout before the broken tail and must still give nothing: an
    // error anywhere discards what was already read.
    const Case noLayouts[] = {
        {"empty", ""},
        {"not xml", "\x01\x02garbage"},
        {"unclosed", "<root><layout ID=\"1\"><page>"},
        {"trailing junk", "<root><layout ID=\"1\"/></root><extra"},
    };
    for (const Case& c : noLayouts) {
        ExLayoutMgr mgr(Write(c.bytes));
        EXPECT_EQ(mgr.layout(1).id, 0) << c.what;
        EXPECT_TRUE(mgr.Layouts().empty()) << c.what;
    }
    ExLayoutMgr missing(UT_String(m_dir.filePath(QStringLiteral("absent.xml"))));
    EXPECT_EQ(missing.layout(1).id, 0);

    ExLayoutMgr mgr(Write(R"(<r><layout ID="1"><page>
        <frame x="-5" y="99999999999999999999" width="abc" height="2147483648"/></page></layout></r>)"));
    const ExLayoutMgr::ExLayoutDef def = mgr.layout(1);
    ASSERT_EQ(def.pages.size(), 1u);
    ASSERT_EQ(def.pages[0].frames.size(), 1u);
    // Negative x comes back as 0 and so does the text in width, while 2147483648, one more than a
    // signed 32-bit int can hold, is cut to kMaxCoordinate.
    const ExLayoutMgr::FrameDef& f = def.pages[0].frames[0];
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.y, 0) << "a number that does not fit reads as 0";
    EXPECT_EQ(f.width, 0);
    EXPECT_EQ(f.height, ExLayoutMgr::kMaxCoordinate);
}

TEST_F(LayoutFile, ManyFramesAreCappedAndEditsCountAtTheNextLookup)
{
    std::string bytes = "<r><layout ID=\"4\"><page>";
    for (int i = 0; i < 1000; ++i)
        bytes += "<frame width=\"1\" height=\"1\"/>";
    bytes += "</page></layout></r>";
    ExLayoutMgr mgr(Write(bytes));
    // Frames past the cap are dropped; the layout itself is kept.
    EXPECT_EQ(mgr.layout(4).pages.at(0).frames.size(), ExLayoutMgr::kMaxFrames);
    // The manager stays the same while its file is replaced, so the lookup below passes only if it
    // notices the change.
    Write("<r><layout ID=\"4\" name=\"new\"/></r>");
    EXPECT_EQ(mgr.layout(4).name.utf8(), "new");
}

// The shipped file: each of the three layouts has pages whose images load and
// whose panels lie inside them.
TEST(LayoutResource, ShipsHorizontalVerticalAndSeparateLayouts)
{
    ExLayoutMgr mgr(RM_CoreResource::RM_GetResourcePath(UT_String(u"export_format.xml")));
    // Each tuple holds the id, the number of pages and the number of frames summed over those
    // pages.
    for (const auto& [id, pages, frames] : {std::tuple {1u, 1u, 4u}, {2u, 1u, 4u}, {4u, 4u, 4u}}) {
        const ExLayoutMgr::ExLayoutDef def = mgr.layout(id);
        ASSERT_EQ(static_cast<unsigned>(def.id), id);
        EXPECT_EQ(def.pages.size(), pages) << id;
        size_t count = 0;
        for (const ExLayoutMgr::PageDef& page : def.pages) {
            const QImage image(page.image.ToQString());
            ASSERT_FALSE(image.isNull()) << page.image.utf8();
            for (const ExLayoutMgr::FrameDef& f : page.frames) {
                EXPECT_TRUE(f.width > 0 && f.height > 0);
                EXPECT_TRUE(image.rect().contains(QRect(f.x, f.y, f.width, f.height))) << id;
                // Only the pixel at the panel's centre is sampled; alpha 0 there means the page
                // image has a hole for the frame.
                EXPECT_EQ(qAlpha(image.pixel(f.x + f.width / 2, f.y + f.height / 2)), 0) << "panels show through";
            }
            count += page.frames.size();
        }
        EXPECT_EQ(count, frames) << id;
    }
}

} // namespace
