/*
 * Gives plug-ins palettes, colours, gradients and textures as opaque handles, which are plain
 * pointers to the program's own objects cast back and forth. The FindOrAdd methods look for a
 * match first and fall through to the matching Add method, which creates the object, records it
 * for later lookups and files an undo step where one is needed. The records hold raw pointers and
 * span one file: ResetUndoRedo has to run after each file to announce or drop the new palettes and
 * empty the records.
 */
#include "IM_PaletteManagerImpl.h"

#include "BM_PixelMap.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "CUI_ColorCommands.h"
#include "CUI_PaletteCommands.h"
#include "IM_FrameworkImpl.h"
#include "IM_Strings.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <cstring>

namespace {

CM_Palette* impmPalette(SDK_Palette* palette)
{
    return reinterpret_cast<CM_Palette*>(palette);
}

CM_Rgba impmRgba(const SDK_RGBA& c)
{
    return CM_Rgba(c.r, c.g, c.b, c.a);
}

// Packs the four channels into one number that serves as map key and equality test, red lowest:
// (255, 128, 0, 255) gives 0xFF0080FF. Each channel is widened before its shift so that alpha
// cannot run into a sign bit.
uint32_t impmKey(const SDK_RGBA& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// Keeps a plug-in's count within the fixed arrays: -1 becomes 0 and 12 becomes 8.
int impmStopCount(const SDK_Gradient& g)
{
    return std::clamp(int(g.stopCount), 0, int(SDK_Gradient::kMaxStops));
}

// Compares only the stops in use, so leftovers in the unused array slots do not make two gradients
// differ. Positions must match exactly, and kinds are compared as given: 1 and 2 are both linear,
// yet count as different.
bool impmSameGradient(const SDK_Gradient& a, const SDK_Gradient& b)
{
    if (a.kind != b.kind || a.stopCount != b.stopCount)
        return false;
    for (int i = 0; i < impmStopCount(a); ++i)
        if (a.positions[i] != b.positions[i] || impmKey(a.colors[i]) != impmKey(b.colors[i]))
            return false;
    return true;
}

AS_DopeSheetId impmScene(const CAnimationSetObj* set)
{
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId(0);
}

} // namespace

// Asked anew on each call, as the answer depends on the current target; null without one, which
// callers must check.
CM_PaletteList* IM_PaletteManagerImpl::PaletteList() const
{
    const CAnimationSetObj* set = IM_FrameworkImpl::GetInstance()->GetTarget();
    return set ? set->GetCurrentPaletteList() : nullptr;
}

bool IM_PaletteManagerImpl::CreatedDuringFile(const CM_Palette* palette) const
{
    return std::any_of(m_created.begin(), m_created.end(),
        [palette](const std::pair<CM_Palette*, CM_ColorId_t>& created) { return created.first == palette; });
}

SDK_Palette* IM_PaletteManagerImpl::FindOrAddPalette(char const* name)
{
    CM_PaletteList* list = PaletteList();
    if (!list || !name)
        return nullptr;
    const UT_String wanted(name);
    // The first palette with exactly this name wins. Calling AddPalette directly skips this search
    // and gets a unique name instead.
    for (size_t i = 0; i < list->GetPaletteCount(); ++i)
        if (list->GetPalette(i)->GetName() == wanted)
            return reinterpret_cast<SDK_Palette*>(list->GetPalette(i));
    return AddPalette(name);
}

SDK_Palette* IM_PaletteManagerImpl::AddPalette(char const* name)
{
    CM_PaletteList* list = PaletteList();
    if (!list || !name)
        return nullptr;
    CM_Palette* palette
        = list->CreateNewPalette(list->GetUniqueName(UT_String(name)), IM_LoadString("IDS_IM_DEFAULT_PALETTE"));
    AddUndoRedo(kPalette, palette, nullptr);
    // From here on CreatedDuringFile holds for this palette, so colours added to it file no undo
    // steps of their own: undoing the palette removes them with it.
    m_created.emplace_back(palette, palette->GetPaletteId());
    return reinterpret_cast<SDK_Palette*>(palette);
}

SDK_ColorID* IM_PaletteManagerImpl::FindOrAddColor(SDK_Palette* handle, SDK_RGBA const& colour)
{
    CM_Palette* palette = impmPalette(handle);
    if (!palette)
        return nullptr;
    // The palette's id is part of the key, so the same colour in two palettes gives two entries.
    const auto key = std::make_pair(palette->GetPaletteId().GetValue(), impmKey(colour));
    if (const auto found = m_colors.find(key); found != m_colors.end())
        return reinterpret_cast<SDK_ColorID*>(found->second);
    // Solid colours added during this file are already in m_colors, so only a palette that existed
    // before is worth scanning. Colours are compared in the palette's current style, and HasStyle
    // is checked before that style's colour is read.
    if (!CreatedDuringFile(palette)) {
        const CM_StyleId style = palette->GetCurrentStyleId();
        for (const auto& entry : palette->GetColorList()) {
            const auto* solid = dynamic_cast<const CM_Color*>(entry.get());
            if (solid && solid->GetColorType() == CM_Color::kSolid && solid->HasStyle(style)
                && solid->GetColor(style) == impmRgba(colour)) {
                // Remembered so that the next request for this colour skips the scan.
                m_colors[key] = entry.get();
                return reinterpret_cast<SDK_ColorID*>(entry.get());
            }
        }
    }
    return AddColor(handle, colour);
}

SDK_ColorID* IM_PaletteManagerImpl::AddColor(SDK_Palette* handle, SDK_RGBA const& colour)
{
    CM_Palette* palette = impmPalette(handle);
    if (!palette)
        return nullptr;
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* solid = new CM_Color(style, UT_String("Color"), CM_Color::kSolid, -1, false);
    solid->AddColorMarker(style, CM_GradientData(0.0, impmRgba(colour)));
    palette->AddColor(solid);
    m_colors[std::make_pair(palette->GetPaletteId().GetValue(), impmKey(colour))] = solid;
    if (!CreatedDuringFile(palette))
        AddUndoRedo(kColor, palette, solid);
    // The handle must carry the base class address, the same one the lookup in FindOrAddColor
    // returns; casting straight from the derived pointer could give another address.
    return reinterpret_cast<SDK_ColorID*>(static_cast<CM_BaseColorObj*>(solid));
}

SDK_GradientID* IM_PaletteManagerImpl::FindOrAddGradient(SDK_Palette* handle, SDK_Gradient const& gradient)
{
    CM_Palette* palette = impmPalette(handle);
    if (!palette)
        return nullptr;
    // Matches only gradients recorded since the last ResetUndoRedo; the palette's own list is not
    // scanned.
    for (const GradientEntry& entry : m_gradients)
        if (entry.m_palette == palette->GetPaletteId() && impmSameGradient(entry.m_gradient, gradient))
            return reinterpret_cast<SDK_GradientID*>(entry.m_colour);
    return AddGradient(handle, gradient);
}

SDK_GradientID* IM_PaletteManagerImpl::AddGradient(SDK_Palette* handle, SDK_Gradient const& gradient)
{
    CM_Palette* palette = impmPalette(handle);
    if (!palette)
        return nullptr;
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* colour = new CM_Color(style, UT_String("Gradient"),
        gradient.kind == 0 ? CM_Color::kRadialGradient : CM_Color::kLinearGradient, -1, false);
    // A plug-in's stop count is trusted no further than the stops there are.
    for (int i = 0; i < impmStopCount(gradient); ++i)
        colour->AddColorMarker(style, CM_GradientData(gradient.positions[i], impmRgba(gradient.colors[i])));
    palette->AddColor(colour);
    // Stores a copy of the plug-in's gradient, since later calls compare against it after the
    // caller's may be gone.
    m_gradients.push_back({palette->GetPaletteId(), gradient, colour});
    if (!CreatedDuringFile(palette))
        AddUndoRedo(kColor, palette, colour);
    return reinterpret_cast<SDK_GradientID*>(static_cast<CM_BaseColorObj*>(colour));
}

SDK_TextureID* IM_PaletteManagerImpl::AddTexture(
    SDK_Palette* handle, int width, int height, SDK_RGBA const* pixels, bool tiled)
{
    CM_Palette* palette = impmPalette(handle);
    // Bounded so that a plug-in's sizes cannot ask for an absurd bitmap.
    constexpr int kMaxSide = 16384;
    if (!palette || !pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // Every call makes a new bitmap and texture; nothing is looked up or recorded for reuse.
    auto* bitmap = new BM_PixelMap<BM_PixelRgba32>(unsigned(width), unsigned(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without padding: at width 10, pixel (2, 1) is element 12.
            const SDK_RGBA& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            *bitmap->GetPixelAt(unsigned(x), unsigned(y)) = BM_PixelRgba32 {p.r, p.g, p.b, p.a};
        }
    auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Texture"), bitmap, tiled);
    palette->AddColor(texture);
    return reinterpret_cast<SDK_TextureID*>(static_cast<CM_BaseColorObj*>(texture));
}

// Files the command that takes the addition back, holding ids rather than pointers to the palette
// and colour. Without a target, palette list or undo manager it does nothing, and the addition
// itself stands.
void IM_PaletteManagerImpl::AddUndoRedo(UndoRedoType type, CM_Palette* palette, CM_BaseColorObj* colour)
{
    CAnimationSetObj* set = IM_FrameworkImpl::GetInstance()->GetTarget();
    CM_PaletteList* list = PaletteList();
    if (!set || !list || !palette || !set->GetUndoRedoManager())
        return;
    const AS_DopeSheetId scene = impmScene(set);
    if (type == kPalette)
        set->GetUndoRedoManager()->AddUndo(new CUI_RemovePaletteCommand(list, palette->GetPaletteId(), false, scene),
            IM_LoadString("IDS_IM_REMOVE_PALETTE"));
    else if (type == kColor && colour)
        set->GetUndoRedoManager()->AddUndo(
            new CUI_RemoveColorCommand(list, palette->GetPaletteId(), colour->GetColorId(), scene),
            IM_LoadString("IDS_IM_REMOVE_COLOR"));
}

void IM_PaletteManagerImpl::ResetUndoRedo()
{
    CM_PaletteList* list = PaletteList();
    for (const auto& created : m_created) {
        // The palette found by id must also be the very object created; one that was removed or
        // replaced in the meantime is passed over.
        CM_Palette* palette = list ? list->GetPalette(created.second) : nullptr;
        if (!palette || palette != created.first)
            continue;
        // Announced only now, when the file's colours are in. A palette the plug-in asked for but
        // never filled leaves the list again.
        if (palette->GetColorCount() > 0)
            list->Notify(CM_PaletteListData::kPaletteAdded, palette->GetPaletteId());
        else
            list->RemovePalette(palette->GetPaletteId());
    }
    // The three records go together, so that no pointer or cached colour of this file answers a
    // request from the next.
    m_created.clear();
    m_colors.clear();
    m_gradients.clear();
}
