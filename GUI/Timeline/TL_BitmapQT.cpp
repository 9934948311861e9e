/*
 * Turns a catalogue id into a pixmap and keeps each result for later bitmaps of the same id. The
 * constructor calls Cached, which looks the id up with Entry, loads it with Load on first use and
 * stores it in a static table. Size and pixmap requests then read that table, so bitmaps of one id
 * share one image. QPixmap needs a running Qt application, so no bitmap may be made before it
 * exists.
 */
#include "TL_BitmapQT.h"

#include "RM_CoreResource.h"
#include "RM_RenderResource.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <array>

namespace {

// How an image is loaded; it also decides which of the entry's other fields have a meaning.
enum class Method
{
    kNone,
    kPlain,
    kFaded,
    kMasked,
};

struct CatalogueEntry
{
    Method method = Method::kNone;
    const char* path = nullptr;
    // The fade level, or the mask's path.
    int fade = 0;
    const char* mask = nullptr;
};

// Finds the recipe for an id. The table is built once, on the first call, and ids without a line
// in it keep the default kNone. The reference stays valid because both possible targets are
// static.
const CatalogueEntry& Entry(int id)
{
    using B = TL_BitmapImplementation;
    static const std::array<CatalogueEntry, B::kPredefinedCount> s_catalogue = [] {
        std::array<CatalogueEntry, B::kPredefinedCount> c {};
        auto plain = [&](int i, const char* p) { c[i] = {Method::kPlain, p, 0, nullptr}; };
        auto faded = [&](int i, const char* p, int level) { c[i] = {Method::kFaded, p, level, nullptr}; };
        auto masked = [&](int i, const char* p, const char* m) { c[i] = {Method::kMasked, p, 0, m}; };
        plain(B::kImageElement, "icons/element/image_element.png");
        plain(B::kAnimImageElement, "icons/element/anim_image_element.png");
        plain(B::kPegElement, "icons/element/peg_element.png");
        plain(B::kCameraElement, "icons/element/camera_element.png");
        plain(B::kEye, "icons/TimelineLib/eye.png");
        plain(B::kMagnifier, "icons/magnifier.png");
        faded(B::kSeparateView, "icons/TimelineLib/separate_view.png", 1);
        plain(B::kEyeRight, "icons/TimelineLib/eye_right.png");
        plain(B::kSoundElement, "icons/element/sound_element.png");
        plain(B::kCellAnnotation, "icons/cell_annot.png");
        plain(B::kVectorElement, "icons/element/vector_element.png");
        plain(B::kAnimVectorElement, "icons/element/anim_vector_element.png");
        plain(B::kMediaElement, "icons/element/media_element.png");
        masked(B::kRadioDown, "timeline/radio_down.bmp", "timeline/radio_down_mask.bmp");
        masked(B::kRadioUp, "timeline/radio_up.bmp", "timeline/radio_up_mask.bmp");
        faded(B::kAdd, "icons/add.png", 1);
        faded(B::kDelete, "icons/delete.png", 1);
        faded(B::kAddPeg, "icons/TimelineLib/add_peg.png", 1);
        masked(B::kRadioSemiDown, "timeline/radio_semi_down.bmp", "timeline/radio_semi_down_mask.bmp");
        faded(B::kContext, "icons/context.png", 1);
        faded(B::kSoloOff, "icons/TimelineLib/solo_off.png", 1);
        faded(B::kSoloOn, "icons/TimelineLib/solo_on.png", 1);
        faded(B::kScene, "icons/scene.png", 1);
        // The light variants reuse the files of kSoloOff and kDelete with level 2 instead of 1;
        // the level alone sets them apart.
        faded(B::kSoloOffLight, "icons/TimelineLib/solo_off.png", 2);
        faded(B::kDeleteLight, "icons/delete.png", 2);
        plain(B::kEffectElement, "icons/element/effect_element.png");
        plain(B::kEffectParamElement, "icons/element/effectparam_element.png");
        masked(B::kAddEffect, "timeline/addfx.bmp", "timeline/addfx_mask.bmp");
        faded(B::kAddPegReparent, "icons/TimelineLib/add_peg_reparent.png", 1);
        faded(B::kSimpleKeyFrame, "icons/TimelineLib/simple_keyframe.png", 1);
        // One file serves three ids, at levels 1, 0 and 2. The method stays kFaded even at level
        // 0, so the image still goes through the fading loader.
        faded(B::kSimpleKeyFrameDark, "icons/TimelineLib/simple_keyframe.png", 0);
        faded(B::kSimpleKeyFrameLight, "icons/TimelineLib/simple_keyframe.png", 2);
        return c;
    }();
    static const CatalogueEntry s_none;
    // Checked before indexing, since an enum value cast from an int can lie outside the table.
    if (id < 0 || id >= B::kPredefinedCount)
        return s_none;
    return s_catalogue[size_t(id)];
}

// Returns a new pixmap, never null, which the caller owns. When there is no image the pixmap
// itself is empty, so Cached can dereference the result without a test.
QPixmap* Load(const CatalogueEntry& entry)
{
    switch (entry.method) {
    case Method::kNone:
        break;
    case Method::kPlain:
        return new QPixmap(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String(entry.path))));
    case Method::kFaded: {
        // The button colour is read at load time and ends up in the cached image, so a later
        // palette change does not reach it.
        const unsigned button = QApplication::palette().color(QPalette::Button).rgb();
        return new QPixmap(
            QPixmap::fromImage(RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(entry.path), entry.fade, button)));
    }
    case Method::kMasked: {
        auto* pixmap = new QPixmap(QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String(entry.path))));
        // A mask that fails to load has size 0 by 0, so it fails the size test below and the image
        // stays unmasked.
        const QBitmap mask = TL_BitmapQT::LoadMask(UT_String(entry.mask));
        // A mask of another size than the image cannot apply to it.
        if (!pixmap->isNull() && mask.size() == pixmap->size())
            pixmap->setMask(mask);
        return pixmap;
    }
    }
    // Reached for kNone, that is, for gaps in the ids and for ids out of range.
    return new QPixmap;
}

} // namespace

TL_BitmapQT::TL_BitmapQT(Predefined id)
    : m_id(id)
{
    // Loads the image now rather than at the first paint; the returned reference is not needed.
    Cached();
}

const QPixmap& TL_BitmapQT::Cached() const
{
    // Kept for the whole run on purpose: the pixmaps must not be destroyed
    // after the application object at program exit.
    static std::array<QPixmap*, kPredefinedCount + 1> s_cache {};
    // Ids out of range share the extra last slot: 60 goes to slot 58 and gets an empty pixmap. A
    // gap such as 4 uses its own slot, also with an empty pixmap.
    const size_t slot = (m_id >= 0 && m_id < kPredefinedCount) ? size_t(m_id) : size_t(kPredefinedCount);
    // A failed load is stored too, as an empty pixmap, so a missing file is not tried again.
    if (!s_cache[slot])
        s_cache[slot] = Load(Entry(m_id));
    return *s_cache[slot];
}

int TL_BitmapQT::GetWidth() const
{
    return Cached().width();
}

int TL_BitmapQT::GetHeight() const
{
    return Cached().height();
}

QPixmap TL_BitmapQT::GetPixmap() const
{
    // QPixmap shares its data until one copy is changed, so returning by value is cheap and
    // callers cannot alter the cached image.
    return Cached();
}

QBitmap TL_BitmapQT::LoadMask(const UT_String& path)
{
    const QImage image(RM_CoreResource::RM_GetResourcePath(path).ToQString());
    if (image.isNull())
        return QBitmap();
    // Reduces the image to one bit per pixel; as a mask, Qt takes black as opaque and white as
    // transparent.
    return QBitmap::fromImage(image, Qt::MonoOnly);
}
