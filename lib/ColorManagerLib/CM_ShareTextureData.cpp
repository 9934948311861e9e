/*
 * Holds one texture image together with its canvas shader and its two cached display bitmaps, and
 * reads and writes it in two record forms. A record either carries the bitmap inline or names a
 * file in the project's textures folder, and from version 58 a leading flag tells which. Shader
 * and display bitmaps derive from the bitmap, so Load drops them first and registers a new shader
 * once the bitmap has been read. Saving reports failure by exception, while a texture file that
 * cannot be used during loading is logged and its name kept.
 */
#include "CM_ShareTextureData.h"

#include "BM_Bitmap.h"
#include "BM_PixelMap.h"
#include "BM_System.h"
#include "BM_Util.h"
#include "CDatabaseManager.h"
#include "CM_AnimationSetLink.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"
#include "PL_DeviceContext.h"
#include "PL_FilePath.h"
#include "PL_ResolvedPath.h"
#include "QT_Exception.h"
#include "UT_ColorConversion.h"
#include "UT_FormatMessage.h"
#include "VS_CanvasObjManager.h"
#include "VS_Framework.h"
#include "VS_TextureShader.h"

#include <QDebug>
#include <QLoggingCategory>

#include <filesystem>
#include <memory>

template <> const uint16_t CPersistentType<CM_ShareTextureData>::s_id = DB_ClassId::CM_ShareTextureData;
static CPersistentType<CM_ShareTextureData> s_shareTextureType(DB_ClassName::CM_ShareTextureData);

namespace {

Q_LOGGING_CATEGORY(lcTexture, "pellar.texture")

constexpr int32_t kExternalVersion = 58;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The current animation set's root folder; without one, the folder the
// storage facade is writing or reading (or last wrote or read).
// The project being saved or opened comes first: a project that is being
// opened is not always the current animation set yet.
PL_FileSpec ProjectRoot()
{
    PL_FileSpec root = CDatabaseManager::GetProjectRootBeingStoredOrLoaded();
    if (root.IsValid())
        return root;
    // A current set without a valid root ends up at the facade's folder as well, just like having
    // no set. The result can still be invalid, which TexturesFolder turns into an invalid folder.
    CM_AnimationSetLink* set = CM_CurrentAnimationSet();
    root = set ? set->GetRootDirectory() : PL_FileSpec();
    return root.IsValid() ? root : CDatabaseManager::GetProjectRoot();
}

// The project's "Textures" folder, or an invalid path without a project.
PL_FileSpec TexturesFolder(const PL_FileSpec& root)
{
    PL_FileSpec folder = root;
    if (!folder.IsValid() || folder.Add(UT_String(CM_ShareTextureData::kTexturesFolder)) != 0)
        return PL_FileSpec();
    return folder;
}

[[noreturn]] void ThrowCannotSave(const UT_String& what)
{
    throw DB_Exception(UT_FormatMessage(DB_LoadText("IDS_DB_CANT_SAVE_IMAGE"), what));
}

// Whether `file`, with every link resolved, lies directly in the textures
// folder of `root`, itself directly in the resolved root: a link in the
// project cannot lead a read elsewhere.
bool IsInProjectTextures(const PL_FileSpec& file, const PL_FileSpec& root)
{
    const std::filesystem::path resolvedRoot = PL_ResolvedPath(root);
    const std::filesystem::path resolvedFile = PL_ResolvedPath(file);
    // With root /p, the file /p/Textures/a.png passes. If Textures is a link to /q, the file
    // resolves to /q/a.png and its parent no longer matches; a file in a subfolder of Textures
    // fails too. An empty resolved path counts as a failure.
    return !resolvedRoot.empty() && !resolvedFile.empty()
        && resolvedFile.parent_path() == resolvedRoot / std::u16string(CM_ShareTextureData::kTexturesFolder);
}

} // namespace

// Registers no shader, because there is no bitmap yet; Load does that.
CM_ShareTextureData::CM_ShareTextureData()
    : m_canvasId(VS_CanvasObjManager::Instance().GetUniqueId())
{ }

CM_ShareTextureData::CM_ShareTextureData(BM_Bitmap* bitmap)
    : m_bitmap(bitmap)
    , m_canvasId(VS_CanvasObjManager::Instance().GetUniqueId())
{
    RegisterShader();
}

CM_ShareTextureData::CM_ShareTextureData(const PL_FileSpec& file)
    : m_canvasId(VS_CanvasObjManager::Instance().GetUniqueId())
{
    BM_Bitmap* bitmap = BM_System::Load(file, 0, false);
    m_bitmap.Assign(bitmap ? bitmap : CreateSubstituteBitmap());
    RegisterShader();
}

CM_ShareTextureData::~CM_ShareTextureData()
{
    // The shader points at the bitmap: it goes first.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasId);
    m_smallBmp = PL_Bitmap();
    m_largeBmp = PL_Bitmap();
}

void CM_ShareTextureData::RegisterShader()
{
    // Without a framework no shader is made, and SetTile then finds nothing to change. The key
    // 0.0f is the one SetTile looks up.
    if (VS_Framework* framework = VS_Framework::m_pInst) {
        SmPtr<VS_Shader> shader(framework->CreateTextureShader(m_bitmap.GetBitmap()));
        VS_CanvasObjManager::Instance().AddCanvasObj(m_canvasId, shader, 0.0f);
    }
}

void CM_ShareTextureData::SetTile(bool tile)
{
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(m_canvasId, 0.0f, 2.0f);
    if (auto* texture = dynamic_cast<VS_TextureShader*>(shader.Get()))
        texture->SetTile(tile);
}

BM_Bitmap* CM_ShareTextureData::CreateSubstituteBitmap()
{
    constexpr unsigned kSide = 32;
    constexpr unsigned kHalf = kSide / 2;
    auto map = std::make_unique<BM_PixelMap<BM_PixelRgba32>>(kSide, kSide);
    BM_Bitmap::BufferRef ref;
    // The reference is taken before the buffer address is read and lives until the function
    // returns, so it spans all the row writes.
    map->GetRef(ref, true);
    unsigned char* start = map->GetBufferStart();
    for (unsigned y = 0; y < kSide; ++y) {
        BM_PixelRgba32* row = map->Row(start, y);
        // The two comparisons agree in two diagonal quarters: (3, 5) gives true and true, (20, 20)
        // false and false, both red; (20, 5) differs and becomes transparent. The caller owns the
        // returned bitmap.
        for (unsigned x = 0; x < kSide; ++x)
            row[x] = (x < kHalf) == (y < kHalf) ? BM_PixelRgba32 {255, 0, 0, 255} : BM_PixelRgba32 {255, 255, 255, 0};
    }
    return map.release();
}

bool CM_ShareTextureData::IsAcceptableFileName(const UT_String& name)
{
    if (name.empty() || name == UT_String(u".") || name == UT_String(u".."))
        return false;
    // Used for names being written as well as read, so a name that Store accepts is not refused on
    // loading. The search for two dots covers the whole name: "a..b.png" is refused although it
    // names a single file.
    return name.find(u'/') == UT_String::npos && name.find(u'\\') == UT_String::npos
        && name.find(u'\0') == UT_String::npos && name.find(u"..") == UT_String::npos;
}

PL_Bitmap CM_ShareTextureData::GetDisplayBmp64x64() const
{
    InitDisplayBmp();
    return m_largeBmp;
}

PL_Bitmap CM_ShareTextureData::GetDisplayBmp16x16() const
{
    InitDisplayBmp();
    return m_smallBmp;
}

void CM_ShareTextureData::InitDisplayBmp() const
{
    // One valid bitmap is enough to stop, so a size that failed alone is not tried again. If both
    // failed, the next request tries again.
    if (m_smallBmp.IsValid() || m_largeBmp.IsValid() || m_bitmap.GetSize() == 0)
        return;
    m_smallBmp = GetThumbnail(32, 32);
    m_largeBmp = GetThumbnail(64, 64);
}

PL_Bitmap CM_ShareTextureData::GetThumbnail(int width, int height) const
{
    PL_Bitmap display = PL_Bitmap::CreateDisplayBitmap(unsigned(width), unsigned(height), 24);
    const BM_Bitmap* bitmap = m_bitmap.GetBitmap();
    if (!display.IsValid() || !bitmap)
        return display;
    BM_PixelMap<BM_PixelBgra32> stretched(unsigned(width), unsigned(height), {true, true});
    // A failed resize returns an empty bitmap rather than a blank one, so InitDisplayBmp does not
    // take it for a finished result.
    if (!BM_Util::Resize(*bitmap, unsigned(width), unsigned(height), stretched))
        return PL_Bitmap();
    ApplyAlpha(stretched, display);
    return display;
}

void CM_ShareTextureData::ApplyAlpha(const BM_PixelMap<BM_PixelBgra32>& pixels, PL_Bitmap& bitmap) const
{
    PL_DeviceContext context;
    context.Create(bitmap);
    BM_Bitmap::BufferRef ref;
    pixels.GetRef(ref, true);
    const unsigned char* start = pixels.GetBufferStart();
    if (!start)
        return;
    const unsigned rowBytes = pixels.GetBytesPerRow();
    for (unsigned y = 0; y < pixels.GetHeight(); ++y) {
        // Rows are found through the byte stride, which need not equal width times pixel size.
        // Widening y first keeps the offset from being computed in 32 bits on 64-bit platforms.
        const auto* row = reinterpret_cast<const BM_PixelBgra32*>(start + std::size_t(y) * rowBytes);
        for (unsigned x = 0; x < pixels.GetWidth(); ++x) {
            const BM_PixelBgra32& p = row[x];
            uint32_t blended = 0;
            // The display bitmap has no alpha channel, so transparency is resolved here: a pixel
            // with alpha 0 shows white, one with alpha 255 its own colour.
            BlendColor(kWhite, CM_Rgba(p.r, p.g, p.b, p.a), blended);
            context.DrawPoint(UT_Point(int(x), int(y)), blended);
        }
    }
}

void CM_ShareTextureData::Store(CPersistentStore& store) const
{
    qCDebug(lcTexture) << "CM_ShareTextureData::Store" << ProjectRoot().GetFilePath().ToQString();
    // Version 57 and earlier have no flag, and Load tests the same constant before reading one.
    // Both tests must change together or the record is read out of step.
    if (store.GetFileVersion() < kExternalVersion) {
        m_bitmap.Store(store);
        return;
    }
    // An image whose project file was missing at load keeps naming it, in
    // whatever store, rather than writing an empty record.
    const bool external = !store.IsStream1File() || (!m_bitmap.GetBitmap() && !m_externalName.empty());
    store << external;
    if (external)
        StoreExternal(store);
    else
        m_bitmap.Store(store);
}

void CM_ShareTextureData::StoreExternal(CPersistentStore& store) const
{
    const BM_Bitmap* bitmap = m_bitmap.GetBitmap();
    // Nothing to save, so the name read earlier is written back and no file or folder is touched.
    if (!bitmap) {
        store << m_externalName;
        return;
    }
    const PL_FileSpec root = ProjectRoot();
    const PL_FileSpec folder = TexturesFolder(root);
    if (!folder.IsValid())
        ThrowCannotSave(UT_String(kTexturesFolder));

    const UT_CacheablePtrInterface& cached = bitmap->GetCacheablePtr();
    // The project file is preferred and the temporary file is the fallback. Only the name part is
    // used; the folder always comes from the current project root.
    UT_String source = cached.GetProjectFilePath();
    if (source.empty())
        source = cached.GetTemporaryFilePath();
    const UT_String name = PL_FileSpec(source).GetName(true);
    if (!folder.IsFolder() && folder.CreateFolder() != 0)
        ThrowCannotSave(folder.GetFilePath());
    PL_FileSpec destination = folder;
    // The name is checked before it is joined to the folder, so a name with separators never
    // becomes a destination.
    if (!IsAcceptableFileName(name) || destination.Add(name) != 0)
        ThrowCannotSave(source);
    qCDebug(lcTexture) << "CM_ShareTextureData::Store" << destination.GetFilePath().ToQString();
    if (!m_bitmap.Save(destination))
        ThrowCannotSave(destination.GetFilePath());
    // Written after the save succeeded, so a failure throws before the record names a file that
    // was not written.
    store << name;
}

void CM_ShareTextureData::Load(CPersistentStore& store)
{
    // A record read into a used image replaces its bitmap: nothing derived
    // from the old one may stay.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasId);
    m_smallBmp = PL_Bitmap();
    m_largeBmp = PL_Bitmap();
    m_externalName.clear();

    bool external = false;
    if (store.GetFileVersion() >= kExternalVersion) {
        qCDebug(lcTexture) << "CM_ShareTextureData::Store" << ProjectRoot().GetFilePath().ToQString();
        store >> external;
    }
    if (external)
        LoadExternal(store);
    else
        m_bitmap.Load(store);
    // Runs after both branches, because the shader is made from the bitmap they have just read.
    RegisterShader();
}

void CM_ShareTextureData::LoadExternal(CPersistentStore& store)
{
    UT_String name;
    store >> name;
    if (name.empty())
        return;
    // Kept before any check, so that a refused, missing or unreadable file does not lose its name
    // when the image is stored again without a bitmap.
    m_externalName = name;
    if (!IsAcceptableFileName(name)) {
        qCWarning(lcTexture, "Texture file name refused: %s", qUtf8Printable(name.ToQString()));
        return;
    }
    const PL_FileSpec root = ProjectRoot();
    const PL_FileSpec folder = TexturesFolder(root);
    PL_FileSpec file = folder;
    // The order matters: the name is added only to a valid folder, and links are resolved last,
    // for a file known to exist.
    if (!folder.IsValid() || file.Add(name) != 0 || !file.IsFile() || !IsInProjectTextures(file, root)) {
        qCWarning(lcTexture, "Texture file missing or outside the project: %s", qUtf8Printable(name.ToQString()));
        return;
    }
    // The name has been read in full by now, so the store stands at the next record and one bad
    // image need not end the load. Exceptions of other types still pass through.
    try {
        if (!m_bitmap.Load(file, true, false, UT_String()))
            qCWarning(lcTexture, "Texture file unreadable: %s", qUtf8Printable(file.GetFilePath().ToQString()));
    } catch (const QT_Exception& e) {
        qCWarning(
            lcTexture, "Texture file unreadable: %s (%s)", qUtf8Printable(file.GetFilePath().ToQString()), e.what());
    }
}
