/*
 * Checks textures from bitmap to disk and back: how styles and copies share one image and its
 * shader, what a bad or missing file gives, and how an image is stored inline or as a file in the
 * project's Textures folder. The fixture supplies a temporary project root, a null framework whose
 * shaders can be inspected, and a link that reports the root. Storage tests write to a memory
 * file, then read it with a second store set to the same mode and version. Several of them spell
 * out records by hand, so those break when the stored layout changes.
 */
#include "CM_Texture.h"
#include "BM_CacheableBitmapBuffer.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "CDatabaseManager.h"
#include "CM_AnimationSetLink.h"
#include "CM_Color.h"
#include "CM_TestSupport.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "PL_FilePath.h"
#include "QT_Exception.h"
#include "TestTempDir.h"
#include "UT_CacheablePtr.h"
#include "UT_SimpleCacheMgr.h"
#include "VS_CanvasObjManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using cmtest::NullShader;

// The current animation set as textures see it: a project root folder.
class ProjectLink final : public CM_AnimationSetLink
{
public:
    explicit ProjectLink(const PL_FileSpec& root)
        : m_root(root)
        , m_previous(CM_SetAnimationSetProvider(&Current))
    {
        // The newest link is the one that answers, which lets a test put its own link over the
        // fixture's.
        s_current = this;
    }
    ~ProjectLink()
    {
        s_current = nullptr;
        CM_SetAnimationSetProvider(m_previous);
    }

    UT_UndoRedoManager* GetUndoRedoManager() override { return nullptr; }
    void AddSceneObserver(CM_SceneObserverInterface*) override { }
    void RemoveSceneObserver(CM_SceneObserverInterface*) override { }
    void RestoreScene(const AS_DopeSheetId&) override { }
    PL_FileSpec GetRootDirectory() const override { return m_root; }

private:
    static CM_AnimationSetLink* Current() { return s_current; }
    static inline ProjectLink* s_current = nullptr;

    PL_FileSpec m_root;
    CM_AnimationSetProvider m_previous;
};

PL_FileSpec Spec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// A uniform RGBA32 bitmap.
BM_PixelMap<BM_PixelRgba32>* Uniform(unsigned width, unsigned height, BM_PixelRgba32 colour)
{
    // The caller owns the result: WriteImage wraps it in a unique_ptr, the other callers hand it
    // to a CM_Texture.
    auto* map = new BM_PixelMap<BM_PixelRgba32>(width, height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            map->SetPixelAt(x, y, colour);
    return map;
}

BM_PixelRgba32 PixelOf(const BM_Bitmap* bitmap, unsigned x, unsigned y)
{
    // A null bitmap or one of another pixel type reads as all zeroes, so a wrong format shows up
    // as a failed colour check and not as a crash.
    const auto* map = dynamic_cast<const BM_PixelMap<BM_PixelRgba32>*>(bitmap);
    if (!map)
        return {0, 0, 0, 0};
    // The reference lives until the pixel has been copied into the return value.
    BM_Bitmap::BufferRef ref;
    map->GetRef(ref, true);
    return *map->GetPixelAt(x, y);
}

// Gives null when the id no longer leads to a shader, which the destruction test relies on; the
// others assert on it before they read m_tile.
NullShader* ShaderOf(VS_CanvasObjId id)
{
    return dynamic_cast<NullShader*>(VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f).Get());
}

class CMTexture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Display bitmaps are toolkit pixmaps.
        if (!QCoreApplication::instance()) {
            // QGuiApplication keeps a reference to argc and uses argv for as long as it exists, so
            // both need static storage. The application itself stays until the process ends.
            static int argc = 1;
            static char name[] = "CM_TextureTest";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        // Pixel buffers are put under cache type 1, the same type that gets the limit on the next
        // line. The cast comes before the shift because 1 << 32 does not fit a 32-bit int; the
        // limit is 4294967296.
        UT_CacheablePtr<BM_CacheableBitmapBuffer>::s_type = 1;
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(1, int64_t(1) << 32);
    }

    CMTexture()
        : m_root(Spec(m_dir.path()))
        , m_link(m_root)
    { }

    // An image file made by our own encoder.
    PL_FileSpec WriteImage(const char* name, BM_PixelRgba32 colour, unsigned width = 4, unsigned height = 2)
    {
        // The name may contain a folder, as in "Textures/good.tga", but that folder has to exist
        // by then.
        const PL_FileSpec file = Spec(m_dir.path() / name);
        std::unique_ptr<BM_Bitmap> bitmap(Uniform(width, height, colour));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(BM_System::Save(file, *bitmap, "tga", 0));
        return file;
    }

    // A store that writes or reads a project (not self-contained).
    static std::unique_ptr<CPersistentStore> ProjectStore(DB_MemFile& file)
    {
        return std::make_unique<CPersistentStore>(file, false);
    }

    // The order of these members matters: m_root is computed from m_dir, and m_link copies m_root.
    // Destruction runs backwards, so the provider is restored before the framework is, and the
    // directory object goes last.
    pellar::test::TestTempDir m_dir;
    cmtest::ColorEnvironment m_environment;
    PL_FileSpec m_root;
    ProjectLink m_link;
    // Tests make further styles by default construction as well, and count on each new id being
    // different.
    const CM_StyleId m_style;
};

TEST_F(CMTexture, KindAndOpacity)
{
    // Alpha is 255 in each pixel, so a check based on the pixels would call this texture opaque.
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {1, 2, 3, 255}), true);
    EXPECT_EQ(texture.GetKindOfColor(), 1);
    EXPECT_FALSE(texture.IsOpaque(m_style)) << "a texture is never opaque, whatever its pixels";
}

TEST_F(CMTexture, SubstituteIsRedAndTransparentChecker)
{
    std::unique_ptr<BM_Bitmap> checker(CM_ShareTextureData::CreateSubstituteBitmap());
    ASSERT_EQ(checker->GetWidth(), 32u);
    ASSERT_EQ(checker->GetHeight(), 32u);
    const BM_PixelRgba32 red {255, 0, 0, 255};
    const BM_PixelRgba32 clear {255, 255, 255, 0};
    // Squares are 16 pixels wide, and red where x / 16 + y / 16 is even: 16,16 gives 1 + 1 = 2,
    // red; 31,15 gives 1 + 0 = 1, clear. Clear pixels are white with alpha 0, and their colour is
    // compared too.
    const struct
    {
        unsigned x, y;
        BM_PixelRgba32 expected;
    } cases[] = {
        {0, 0, red},
        {15, 15, red},
        {16, 16, red},
        {31, 31, red}, // row 0 is the first row
        {16, 0, clear},
        {31, 15, clear},
        {0, 16, clear},
        {15, 31, clear},
    };
    for (const auto& c : cases) {
        const BM_PixelRgba32 p = PixelOf(checker.get(), c.x, c.y);
        EXPECT_TRUE(p.r == c.expected.r && p.g == c.expected.g && p.b == c.expected.b && p.a == c.expected.a)
            << "at " << c.x << "," << c.y;
    }
}

TEST_F(CMTexture, FileThatYieldsNoBitmapShowsCheckerAndMissingFileThrows)
{
    const auto junk = m_dir.path() / "junk.png";
    // The file exists but cannot be decoded. That case must construct normally and show the 32
    // pixel checker, while a path without a file must throw.
    std::ofstream(junk) << "not an image at all";
    CM_Texture texture(m_style, UT_String(u"t"), Spec(junk), true);
    ASSERT_NE(texture.GetBitmap(m_style), nullptr);
    EXPECT_EQ(texture.GetBitmap(m_style)->GetWidth(), 32u);
    EXPECT_EQ(PixelOf(texture.GetBitmap(m_style), 16, 16).r, 255);
    EXPECT_EQ(PixelOf(texture.GetBitmap(m_style), 0, 16).a, 0);

    const PL_FileSpec missing = Spec(m_dir.path() / "missing.png");
    EXPECT_THROW({ CM_Texture failed(m_style, UT_String(u"t"), missing, true); }, QT_Exception);
    // The address is compared, not the pixels: a failed change may not even replace the bitmap
    // with an equal one.
    const BM_Bitmap* before = texture.GetBitmap(m_style);
    EXPECT_THROW(texture.ChangeTexture(m_style, missing), QT_Exception);
    EXPECT_EQ(texture.GetBitmap(m_style), before) << "a failed change keeps the old image";
}

TEST_F(CMTexture, FileConstructorReadsTheImage)
{
    // Width and height differ so that swapping them would be noticed.
    const PL_FileSpec file = WriteImage("blue.tga", {0, 0, 255, 255}, 5, 3);
    CM_Texture texture(m_style, UT_String(u"t"), file, false);
    ASSERT_NE(texture.GetBitmap(m_style), nullptr);
    EXPECT_EQ(texture.GetBitmap(m_style)->GetWidth(), 5u);
    EXPECT_EQ(texture.GetBitmap(m_style)->GetHeight(), 3u);
    ASSERT_NE(ShaderOf(texture.GetCanvasObjId(m_style)), nullptr);
    EXPECT_FALSE(ShaderOf(texture.GetCanvasObjId(m_style))->m_tile) << "the flag is applied to the new shader";
}

TEST_F(CMTexture, StylesShareOneImageButKeepTheirOwnFlag)
{
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {9, 9, 9, 255}), true);
    const CM_StyleId copy;
    texture.DuplicateStyle(m_style, copy);
    EXPECT_EQ(texture.GetVersion(copy).GetImage(), texture.GetVersion(m_style).GetImage());
    EXPECT_EQ(texture.GetCanvasObjId(copy), texture.GetCanvasObjId(m_style));

    // The flag belongs to the style, the shader to the image. Setting it for one style leaves the
    // other style's flag alone but still reaches the shader both of them use.
    texture.SetTiling(copy, false);
    EXPECT_TRUE(texture.IsTile(m_style));
    EXPECT_FALSE(texture.IsTile(copy));
    EXPECT_FALSE(ShaderOf(texture.GetCanvasObjId(m_style))->m_tile) << "one shader per image: the last setting wins";

    std::unique_ptr<CM_BaseColorObj> other(texture.CopyWithNewId());
    auto* otherTexture = dynamic_cast<CM_Texture*>(other.get());
    ASSERT_NE(otherTexture, nullptr);
    EXPECT_NE(otherTexture->GetColorId(), texture.GetColorId());
    EXPECT_EQ(otherTexture->GetBitmap(copy), texture.GetBitmap(copy)) << "copies share pixels";

    const CM_StyleId third;
    // Takes the value that m_style has in texture and stores it in otherTexture under a style it
    // did not have.
    otherTexture->ModifyColor(third, m_style, texture);
    EXPECT_EQ(otherTexture->GetVersion(third).GetImage(), texture.GetVersion(m_style).GetImage());
    // One reference for each style value: two in texture, two in its copy, and the third style
    // just added, 2 + 2 + 1 = 5.
    EXPECT_EQ(texture.GetVersion(m_style).GetImage().UseCount(), 5);
}

TEST_F(CMTexture, ChangeTextureLeavesTheNewShaderTiledUntilSetTiling)
{
    const PL_FileSpec file = WriteImage("red.tga", {255, 0, 0, 255});
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {9, 9, 9, 255}), false);
    const CM_StyleId copy;
    texture.DuplicateStyle(m_style, copy);
    // This pointer stays valid after the change below because the copied style still holds the old
    // image.
    const BM_Bitmap* old = texture.GetBitmap(m_style);

    texture.ChangeTexture(m_style, file);
    EXPECT_FALSE(texture.IsTile(m_style));
    // The style says false, yet the new shader still has the true it was created with, since
    // ChangeTexture does not pass the flag on.
    EXPECT_TRUE(ShaderOf(texture.GetCanvasObjId(m_style))->m_tile);
    EXPECT_EQ(texture.GetBitmap(copy), old) << "the other style keeps the old image";
    EXPECT_NE(texture.GetCanvasObjId(copy), texture.GetCanvasObjId(m_style));

    // The stored flag is already false here, so SetTiling may not return early on an unchanged
    // value: the call is what brings the shader into line.
    texture.SetTiling(m_style, false);
    EXPECT_FALSE(ShaderOf(texture.GetCanvasObjId(m_style))->m_tile);

    const CM_StyleId fresh;
    texture.ChangeTexture(fresh, file);
    EXPECT_TRUE(texture.HasStyle(fresh)) << "a style without value gets one";
}

TEST_F(CMTexture, ImageDestructionDropsItsShader)
{
    // The id is kept beyond the inner scope on purpose. Once the texture and with it the last
    // reference to the image are gone, looking up the id must find nothing.
    VS_CanvasObjId id = 0;
    {
        CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {9, 9, 9, 255}), true);
        id = texture.GetCanvasObjId(m_style);
        ASSERT_NE(ShaderOf(id), nullptr);
    }
    EXPECT_EQ(ShaderOf(id), nullptr);
}

TEST_F(CMTexture, DisplayBitmapsAreStretchedOverWhiteAndMadeOnce)
{
    // A 3 x 5 source is not square, so filling both squares needs stretching without regard to
    // proportions. Black at alpha 128 lets 255 - 128 = 127 of the white through, 0x7F in each
    // channel.
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(3, 5, {0, 0, 0, 128}), true);
    const PL_Bitmap small = texture.GetDisplayBmp16x16(m_style);
    const PL_Bitmap large = texture.GetDisplayBmp64x64(m_style);
    ASSERT_TRUE(small.IsValid());
    ASSERT_TRUE(large.IsValid());
    // Despite the 16x16 in the method's name, the small bitmap measures 32 x 32.
    EXPECT_EQ(small.GetQPixmap()->size(), QSize(32, 32));
    EXPECT_EQ(large.GetQPixmap()->size(), QSize(64, 64));
    // Black at alpha 128 over white.
    EXPECT_EQ(small.GetQPixmap()->toImage().pixel(31, 31) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(large.GetQPixmap()->toImage().pixel(0, 0) & 0xFFFFFF, 0x7F7F7Fu);
    // small still holds the first pixmap, so an equal address cannot come from memory that was
    // freed and used again.
    EXPECT_EQ(texture.GetDisplayBmp16x16(m_style).GetQPixmap(), small.GetQPixmap()) << "made once";

    CM_Texture opaque(m_style, UT_String(u"o"), Uniform(2, 2, {255, 0, 0, 255}), true);
    EXPECT_EQ(opaque.GetDisplayBmp64x64(m_style).GetQPixmap()->toImage().pixel(40, 20) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(CMTexture, SelfContainedStoreWritesSharedImageOnceInline)
{
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {1, 2, 3, 255}), true);
    const CM_StyleId copy;
    texture.DuplicateStyle(m_style, copy);
    texture.SetTiling(copy, false);

    DB_MemFile file;
    {
        // The inner scope ends the writing store before a second one reads the file.
        CPersistentStore store(file, true);
        store.StoreObject(&texture);
    }
    // The fixture's link does offer a project root, so only the store's self-contained mode keeps
    // the folder from appearing.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "Textures")) << "nothing goes to the project";

    CPersistentStore store(file, true);
    std::unique_ptr<CPersistentObjBase> read(store.LoadDynamic());
    auto* back = dynamic_cast<CM_Texture*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetColorId(), texture.GetColorId());
    ASSERT_TRUE(back->GetVersion(m_style).HasImage());
    EXPECT_EQ(back->GetVersion(copy).GetImage(), back->GetVersion(m_style).GetImage()) << "read back shared";
    EXPECT_TRUE(back->IsTile(m_style));
    EXPECT_FALSE(back->IsTile(copy));
    ASSERT_NE(back->GetBitmap(m_style), nullptr);
    EXPECT_EQ(PixelOf(back->GetBitmap(m_style), 1, 1).b, 3);
    // Loading applies both flags to the one shared shader, true for m_style and then false for the
    // copy, so the shader ends up differing from what m_style says.
    EXPECT_FALSE(ShaderOf(back->GetCanvasObjId(m_style))->m_tile) << "the last record read sets the shader";
}

TEST_F(CMTexture, ProjectStoreMovesImageIntoTexturesAndReadsItBack)
{
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(3, 2, {7, 8, 9, 255}), true);
    const auto folder = m_dir.path() / "Textures";
    // The directory iterator throws if the folder is absent. The count of 0 before the first
    // commit therefore also shows that storing has already created the folder.
    const auto countFiles = [&folder] {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    };
    std::unique_ptr<DB_MemFile> file;
    // The second save finds the image already in place.
    for (int save = 0; save < 2; ++save) {
        // Each save gets an empty file, and the one from the second save is read back below. That
        // proves the record is complete even when the image did not have to be moved.
        file = std::make_unique<DB_MemFile>();
        // The save log has to be open before the object is stored: the image file waits in it
        // until ReleaseSaveLog commits.
        SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
        ProjectStore(*file)->StoreObject(&texture);
        if (save == 0) {
            EXPECT_EQ(countFiles(), 0) << "the file moves when the save commits";
        }
        UT_String error;
        ASSERT_TRUE(CDatabaseManager::ReleaseSaveLog(journal, &error)) << error.ToQString().toStdString();
        // Still one file after the second pass, so saving again makes no duplicate.
        EXPECT_EQ(countFiles(), 1);
    }

    auto reader = ProjectStore(*file);
    std::unique_ptr<CPersistentObjBase> read(reader->LoadDynamic());
    auto* back = dynamic_cast<CM_Texture*>(read.get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetBitmap(m_style), nullptr);
    EXPECT_EQ(back->GetBitmap(m_style)->GetWidth(), 3u);
    EXPECT_EQ(PixelOf(back->GetBitmap(m_style), 2, 1).g, 8);
}

TEST_F(CMTexture, ProjectRootFallsBackToTheStorageFacadeAndNoneIsAStorageError)
{
    // Created after the fixture's link, so this one answers, with an empty root.
    ProjectLink noProject {PL_FileSpec()};
    // Static because the lambda has no capture: it can use a variable of static storage directly
    // and still be passed as a plain function.
    static PL_FileSpec s_facadeRoot;
    const auto previous = CDatabaseManager::SetProjectRootProvider([] { return s_facadeRoot; });
    CM_Texture texture(m_style, UT_String(u"t"), Uniform(2, 2, {1, 1, 1, 255}), true);
    DB_MemFile file;
    // Both sources of a root are empty at this point, so there is no folder the image could go to.
    EXPECT_THROW(ProjectStore(file)->StoreObject(&texture), DB_Exception);

    // Without an animation set root, the storage facade's folder serves.
    s_facadeRoot = m_root;
    DB_MemFile again;
    ProjectStore(again)->StoreObject(&texture);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() / "Textures"));
    // The root is emptied and the earlier provider put back, as both would otherwise outlast this
    // test.
    s_facadeRoot = PL_FileSpec();
    CDatabaseManager::SetProjectRootProvider(previous);
}

// The body of an image record as a version 58 project store holds it.
void WriteExternalImage(CPersistentStore& store, const UT_String& name)
{
    // First the flag that says the image lives in a file, then the file's name. No class number
    // precedes them, so CM_ShareTextureData::Load can read this directly.
    store << true << name;
}

TEST_F(CMTexture, ExternalNamesThatLeaveTheTexturesFolderGiveNoBitmap)
{
    const auto folder = m_dir.path() / "Textures";
    // Has to come before the next line, which writes an image into this folder.
    std::filesystem::create_directories(folder);
    const PL_FileSpec good = WriteImage("Textures/good.tga", {1, 2, 3, 255});
    const PL_FileSpec outside = WriteImage("outside.tga", {1, 2, 3, 255});
    // The link's own name is harmless and its target is a valid image. Only resolving the path
    // shows that it ends outside the folder.
    std::filesystem::create_symlink(m_dir.path() / "outside.tga", folder / "link.tga");

    const struct
    {
        // A u16string with an explicit length can carry a zero in the middle: eight characters of
        // "good.tga", the zero and the x make 10. If the name were cut at the zero, it would match
        // the existing file and load.
        std::u16string name;
        bool loads;
    } cases[] = {
        {u"good.tga", true}, {u"", false}, {u"missing.tga", false}, {u"../outside.tga", false},
        {u"sub/good.tga", false}, {u"..\\outside.tga", false}, {u"..", false}, {u".", false},
        {std::u16string(u"good.tga\0x", 10), false}, {u"link.tga", false}, // a link that leads out of the folder
    };
    for (const auto& c : cases) {
        DB_MemFile file;
        CPersistentStore writer(file, false);
        WriteExternalImage(writer, UT_String(c.name));
        CPersistentStore reader(file, false);
        CM_ShareTextureData image;
        image.Load(reader);
        const std::string label = UT_String(c.name).ToQString().toStdString();
        EXPECT_EQ(image.GetBitmap() != nullptr, c.loads) << label;
        // A stored image that cannot be found has no bitmap at all, unlike an undecodable file
        // given to the constructor, which shows the checker.
        if (!c.loads) {
            EXPECT_FALSE(image.GetDisplayBmp64x64().IsValid()) << label;
        }
    }
}

TEST_F(CMTexture, ImageWithMissingFileKeepsItsNameWhenStoredAgain)
{
    DB_MemFile file;
    {
        CPersistentStore writer(file, false);
        WriteExternalImage(writer, UT_String(u"gone.png"));
    }
    CPersistentStore reader(file, false);
    CM_ShareTextureData image;
    image.Load(reader);
    ASSERT_EQ(image.GetBitmap(), nullptr);

    // Without pixels there is nothing to write inline, so even a self-contained store must write
    // the external form. Otherwise saving a project with a missing file would lose the reference
    // for good.
    for (bool selfContained : {false, true}) {
        DB_MemFile again;
        {
            CPersistentStore writer(again, selfContained);
            image.Store(writer);
        }
        CPersistentStore check(again, selfContained);
        bool external = false;
        UT_String name;
        check >> external >> name;
        EXPECT_TRUE(external);
        EXPECT_EQ(name, UT_String(u"gone.png"));
    }
}

TEST_F(CMTexture, Version57RecordReadsTheBitmapRecordDirectly)
{
    DB_MemFile file;
    {
        CPersistentStore writer(file, true);
        // Writer and reader are both set to 57 by hand. At this version the record starts with the
        // bitmap itself, with no external flag in front.
        writer.SetFileVersion(57);
        // Inline bitmap record of a 1 x 1 RGBA32 bitmap: size, width,
        // height, depth, pixels, unused flag.
        writer << uint32_t(4) << int32_t(1) << int32_t(1) << int32_t(32);
        // One pixel of 32 bits makes the 4 bytes announced as the size. Green, the channel checked
        // below, is the second of them.
        writer << uint8_t(10) << uint8_t(20) << uint8_t(30) << uint8_t(255) << false;
    }
    CPersistentStore reader(file, true);
    reader.SetFileVersion(57);
    CM_ShareTextureData image;
    image.Load(reader);
    ASSERT_NE(image.GetBitmap(), nullptr);
    EXPECT_EQ(PixelOf(image.GetBitmap(), 0, 0).g, 20);
    // Nothing may be left over: if the trailing flag were not consumed, whatever follows the image
    // in a real file would be read from the wrong position.
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_NE(ShaderOf(image.GetCanvasId()), nullptr) << "a shader is registered after every load";

    // Saving the old project again puts the image into its folder.
    DB_MemFile project;
    SmPtr<DB_SaveLog> journal = CDatabaseManager::GetSaveLog();
    ProjectStore(project)->StoreObject(&image);
    ASSERT_TRUE(CDatabaseManager::ReleaseSaveLog(journal));
    EXPECT_FALSE(std::filesystem::is_empty(m_dir.path() / "Textures"));
}

TEST_F(CMTexture, SharedEntryOfAnotherClassGivesNoImage)
{
    CM_Color colour(m_style, UT_String(u"c"), CM_Color::kSolid, -1, false);
    DB_MemFile file;
    {
        CPersistentStore writer(file, true);
        // Two values: the first brings a colour where an image belongs, the
        // second refers back to it.
        writer << true << int16_t(1);
        writer.StoreObject(&colour);
        // Here 0 stands where the first value had 1, and what follows is not an object but the
        // number of one read earlier: 1, the colour.
        writer << false << int16_t(0) << uint32_t(1);
    }
    CPersistentStore reader(file, true);
    CM_TextureData first, second;
    // Both values go through the same reader, since the numbers refer to objects that this store
    // has read.
    reader >> first >> second;
    EXPECT_FALSE(first.HasImage());
    EXPECT_FALSE(second.HasImage());
    EXPECT_EQ(first.GetBitmap(), nullptr);
    EXPECT_FALSE(first.GetDisplayBmp16x16().IsValid());
}

TEST_F(CMTexture, ReferenceToAnImageReleasedDuringTheReadStillReachesIt)
{
    // Version 58 texture record whose first style id repeats: the second
    // value overwrites the first and lets go of its image, which the third
    // value then refers to; the store keeps it alive until it is done.
    const CM_StyleId other;
    DB_MemFile file;
    {
        CPersistentStore writer(file, true);
        // The 3 announces three style values, though only two different styles follow.
        writer << uint16_t(124) << uint32_t(3);
        writer << m_style << true << int16_t(1) << uint16_t(125);
        WriteExternalImage(writer, UT_String());
        writer << m_style << true << int16_t(1) << uint16_t(125);
        WriteExternalImage(writer, UT_String());
        // Number 1 is the first image, which by now no style holds. The texture being read does
        // not take a number itself.
        writer << other << true << int16_t(0) << uint32_t(1);
        writer << UT_String(u"t") << CM_ColorId_t();
    }
    CPersistentStore reader(file, true);
    std::unique_ptr<CPersistentObjBase> read(reader.LoadDynamic());
    auto* texture = dynamic_cast<CM_Texture*>(read.get());
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->GetVersion(m_style).HasImage());
    ASSERT_TRUE(texture->GetVersion(other).HasImage());
    // If the reference had been resolved to whatever m_style holds now, both would be the second
    // image. Comparing addresses is enough, so the images need no pixels.
    EXPECT_NE(texture->GetVersion(other).GetImage().Get(), texture->GetVersion(m_style).GetImage().Get());
}

} // namespace
