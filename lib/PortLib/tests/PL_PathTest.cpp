// Path arithmetic, names and the file-system form of paths.
#include "PL_FilePath.h"

#include "PL_TestFiles.h"
#include "TestTempDir.h"

#include <QString>
#include <QUrl>

#include <set>
#include <string>

#include <gtest/gtest.h>

using pl_test::Spec;
using pl_test::U;

TEST(PLFileSpec, SettingTextKeepsOnlyAbsolutePathsWithoutTrailingSlash)
{
    struct Case
    {
        const char* text;
        const char* path;
        int result;
    };
    // The root loses its only slash and becomes the empty path, so the call returns 0 but leaves
    // an invalid spec. Nothing is resolved either: "/x/../y" is kept as written.
    const Case cases[] = {
        {"/Users/me/", "/Users/me", 0},
        {"/Users/me", "/Users/me", 0},
        {"/", "", 0},
        {"///", "", 0},
        {"/a//", "/a", 0},
        {"Users/me", "", -1},
        {"", "", -1},
        {"./a", "", -1},
        {"/x/../y", "/x/../y", 0},
    };
    for (const Case& c : cases) {
        // Starts from a valid path, so the rows with -1 also show that a refused text clears the
        // old one.
        PL_FileSpec spec(U("/previous"));
        EXPECT_EQ(spec.IFileSpec(U(c.text)), c.result) << c.text;
        EXPECT_EQ(spec.GetFilePath(), U(c.path)) << c.text;
        EXPECT_EQ(spec.IsValid(), *c.path != 0) << c.text;
    }
}

TEST(PLFileSpec, UpCutsTheLastComponentButNeverReachesTheRoot)
{
    struct Case
    {
        const char* path;
        int result;
        const char* after;
    };
    // Above "/Users" there is only the root, which a spec cannot hold, so Up returns -1 and leaves
    // the path as it was.
    const Case cases[]
        = {{"/Users/me", 0, "/Users"}, {"/Users", -1, "/Users"}, {"", -1, ""}, {"/a/b.c/d", 0, "/a/b.c"}};
    for (const Case& c : cases) {
        PL_FileSpec spec(U(c.path));
        EXPECT_EQ(spec.Up(), c.result) << c.path;
        EXPECT_EQ(spec.GetFilePath(), U(c.after)) << c.path;
    }
}

TEST(PLFileSpec, NamesAndExtensionsOfTheLastComponent)
{
    struct Case
    {
        const char* path;
        const char* withoutExtension;
        const char* withExtension;
        const char* extension;
    };
    // The extension begins after the last dot of the last component. A leading dot belongs to the
    // name, so ".profile" has no extension while ".a.b" has "b"; the dot in the folder "x.d" is
    // ignored. A final dot gives an empty extension and is dropped from the short name.
    const Case cases[] = {
        {"/x/a.b.c", "a.b", "a.b.c", "c"},
        {"/x/.profile", ".profile", ".profile", ""},
        {"/x/.a.b", ".a", ".a.b", "b"},
        {"/x/a", "a", "a", ""},
        {"/x.d/a", "a", "a", ""},
        {"/x/a.", "a", "a.", ""},
        {"/top", "top", "top", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const PL_FileSpec spec(U(c.path));
        EXPECT_EQ(spec.GetName(false), U(c.withoutExtension)) << c.path;
        EXPECT_EQ(spec.GetName(true), U(c.withExtension)) << c.path;
        EXPECT_EQ(spec.GetExtension(), U(c.extension)) << c.path;
        EXPECT_TRUE(spec.HasExtension(U(c.extension))) << c.path;
    }
    // Extensions are compared with regard to case.
    EXPECT_FALSE(PL_FileSpec(U("/x/a.TXT")).HasExtension(U("txt")));
}

TEST(PLFileSpec, SetExtensionReplacesRemovesOrAdds)
{
    struct Case
    {
        const char* path;
        const char* ext;
        const char* after;
    };
    // An empty extension removes the present one together with its dot. The leading dot of
    // ".hidden" does not start an extension, so "kvd" is appended and the name survives. Only the
    // last part is replaced: "a.b.c" with "z" becomes "a.b.z". An empty path stays empty.
    const Case cases[] = {
        {"/x/a.txt", "", "/x/a"},
        {"/x/a.txt", "kvd", "/x/a.kvd"},
        {"/x/.hidden", "kvd", "/x/.hidden.kvd"},
        {"/x/.hidden", "", "/x/.hidden"},
        {"/x/a", "kvd", "/x/a.kvd"},
        {"/x/a", "", "/x/a"},
        {"/x.d/a", "kvd", "/x.d/a.kvd"},
        {"/x/a.b.c", "z", "/x/a.b.z"},
        {"", "kvd", ""},
    };
    for (const Case& c : cases) {
        PL_FileSpec spec(U(c.path));
        spec.SetExtension(U(c.ext));
        EXPECT_EQ(spec.GetFilePath(), U(c.after)) << c.path << " + " << c.ext;
    }
}

TEST(PLFileSpec, AddExtensionNeedsAPathAndAnExtension)
{
    PL_FileSpec spec(U("/x/a"));
    spec.AddExtension(U(""));
    EXPECT_EQ(spec.GetFilePath(), U("/x/a"));
    // AddExtension appends and does not replace; SetExtension with the same two values would end
    // at "/x/a.gz".
    spec.AddExtension(U("tar"));
    spec.AddExtension(U("gz"));
    EXPECT_EQ(spec.GetFilePath(), U("/x/a.tar.gz"));
    PL_FileSpec empty;
    empty.AddExtension(U("gz"));
    EXPECT_FALSE(empty.IsValid());
}

TEST(PLFileSpec, AddAcceptsOneSafeComponentUnderAnExistingFolder)
{
    pellar::test::TestTempDir dir;
    // Add looks at the disk, so the base has to be a real folder. The new component itself need
    // not exist, as "ok.txt" shows.
    const UT_String base = U(dir.path().string());
    const struct
    {
        UT_String name;
        int result;
    } cases[] = {
        {U("ok.txt"), 0},
        {U(std::string(255, 'n')), 0},
        {U(std::string(256, 'n')), -1},
        {U(""), -1},
        {U("a:b"), -1},
        {U("a?b"), -1},
        {U("a*b"), -1},
        {U("a/b"), -1},
        {U("a\\b"), -1},
        {U("."), -1},
        {U(".."), -1},
        {UT_String(std::u16string(u"a\0b", 3)), -1},
        {U(".hidden"), 0},
    };
    for (const auto& c : cases) {
        PL_FileSpec spec(base);
        EXPECT_EQ(spec.Add(c.name), c.result) << c.name.size();
        // A refused name leaves the path unchanged, unlike a refused IFileSpec, which clears it.
        EXPECT_EQ(spec.GetFilePath(), c.result == 0 ? base + u"/" + c.name : base);
    }
    PL_FileSpec missing(base + u"/missing");
    EXPECT_EQ(missing.Add(U("x")), -1);
    PL_FileSpec empty;
    EXPECT_EQ(empty.Add(U("x")), -1);
    // An existing parent is not enough: below a plain file nothing can be added.
    pl_test::WriteFile(dir.path() / "file", "x");
    PL_FileSpec file(base + u"/file");
    EXPECT_EQ(file.Add(U("x")), -1);
}

TEST(PLFileSpec, OrderAndEqualityFollowCodeUnits)
{
    const std::set<PL_FileSpec> paths
        = {PL_FileSpec(U("/a/a")), PL_FileSpec(U("/a/B")), PL_FileSpec(U("/a/é")), PL_FileSpec(U("/a/a/"))};
    // Four entries give three paths, because "/a/a/" loses its trailing slash and equals "/a/a".
    ASSERT_EQ(paths.size(), 3u);
    auto it = paths.begin();
    // The order goes by number, not by alphabet: B is 0x42, a is 0x61 and é is 0xE9.
    EXPECT_EQ(it++->GetFilePath(), U("/a/B"));
    EXPECT_EQ(it++->GetFilePath(), U("/a/a"));
    EXPECT_EQ(it++->GetFilePath(), U("/a/é"));
    EXPECT_NE(PL_FileSpec(U("/a/A")), PL_FileSpec(U("/a/a")));
}

TEST(PLFileSpec, FileSystemFormIsStrictUtf8WithinTheLengthLimit)
{
    // The last character lies above U+FFFF: a surrogate pair of two units in UTF-16, but four
    // bytes in UTF-8.
    EXPECT_EQ(PL_FileSpec(U("/tmp/é𝄞")).GetUTF8Path(), "/tmp/é𝄞");
    // Half a surrogate pair has no UTF-8 form. The whole conversion fails with an empty result,
    // and no replacement character is put in, as that would name a different file.
    UT_String lone = U("/tmp/a");
    lone.push_back(u'\xD800');
    EXPECT_EQ(PL_FileSpec(lone).GetUTF8Path(), "");
    // Both halves are present but the low one comes first, so they do not form a pair.
    UT_String reversed = U("/tmp/");
    reversed.push_back(u'\xDC00');
    reversed.push_back(u'\xD800');
    EXPECT_EQ(PL_FileSpec(reversed).GetUTF8Path(), "");
    // System calls stop at a NUL and would act on "/a" instead.
    EXPECT_EQ(PL_FileSpec(UT_String(std::u16string(u"/a\0b", 4))).GetUTF8Path(), "");

    // The slash and 2046 letters make 2047 bytes, the longest form accepted; one more gives the
    // empty result.
    const std::string longest = "/" + std::string(2046, 'x');
    EXPECT_EQ(PL_FileSpec(U(longest)).GetUTF8Path(), longest);
    EXPECT_EQ(PL_FileSpec(U(longest + "x")).GetUTF8Path(), "");
    // An unconvertible path answers every question negatively.
    const PL_FileSpec tooLong(U(longest + "x"));
    EXPECT_FALSE(tooLong.IsFolder());
    // The reason is passed on as an error number, where the other questions can only answer false
    // or null.
    EXPECT_EQ(tooLong.TestAccess(false), ENAMETOOLONG);
    EXPECT_EQ(tooLong.get_fs("rb"), nullptr);
}

TEST(PLFileSpec, DisplayNamesAndUrl)
{
    pellar::test::TestTempDir dir;
    pl_test::WriteFile(dir.path() / "Film.kvp", "x");
    const PL_FileSpec file = Spec(dir.path() / "Film.kvp");
    EXPECT_EQ(file.GetDisplayName(), U("Film.kvp"));
    EXPECT_EQ(file.GetDisplayFilePath(false), file.GetFilePath());
    // A missing item in an existing folder still has a display path.
    const PL_FileSpec missing = Spec(dir.path() / "gone.kvp");
    EXPECT_EQ(missing.GetDisplayName(), U("gone.kvp"));
    EXPECT_EQ(missing.GetDisplayFilePath(true), missing.GetFilePath());
    // The folder "no/such" is missing too, and then there is no display path, in contrast to
    // "gone.kvp" above.
    EXPECT_EQ(Spec(dir.path() / "no/such/file").GetDisplayFilePath(true), U(""));
    EXPECT_EQ(file.GetCFURL(), QUrl::fromLocalFile(QString::fromStdString((dir.path() / "Film.kvp").string())));
}
