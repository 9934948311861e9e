/*
 * Gathers the colours, gradients and textures of an import in one palette, which is either handed
 * in or created in the palette list. Solid colours are also kept in a lookup by CMYK or RGBA
 * value, so callers can ask for an existing colour before they insert another. Gradients take two
 * steps: InsertIntoGradMap stores the description under a name, and InsertGradientIntoPalette
 * turns it into a palette entry. Inserts fetch the palette afresh by its id and fail when it is
 * gone. UpdatePaletteList announces the palette once it has a colour, and a created palette that
 * is still empty is removed on destruction.
 */
#include "IM_ColorPalette.h"

#include "AS_DopeSheetId.h"
#include "BM_Bitmap.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_Texture.h"
#include "CUI_PaletteCommands.h"
#include "IM_Strings.h"
#include "UT_UndoRedoManager.h"

#include <string>

namespace {

// Gives id 0 when there is no animation set or no current scene.
AS_DopeSheetId imcpCurrentScene()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId(0);
}

} // namespace

IM_ColorPalette::IM_ColorPalette(UT_String name, CM_PaletteList* list, UT_UndoRedoManager* undo, CM_Palette* existing)
    : m_name(std::move(name))
    , m_list(list)
    , m_undo(undo)
{
    // The colours already there are loaded so that lookups find them. m_created is set only for a
    // palette made below, and that is what keeps DeletePalette from removing the user's own.
    if (existing) {
        m_palette = existing;
        m_paletteId = existing->GetPaletteId();
        CopyPaletteToList();
        return;
    }
    // Without a list no palette can be made, and the inserts will report failure.
    if (!m_list)
        return;
    m_palette = m_list->CreateNewPalette(m_list->GetUniqueName(m_name), IM_LoadString("IDS_IM_DEFAULT_PALETTE"));
    m_paletteId = m_palette->GetPaletteId();
    m_created = true;
}

IM_ColorPalette::~IM_ColorPalette()
{
    CM_Palette* palette = LivePalette();
    if (palette && m_created && palette->GetColorCount() == 0)
        DeletePalette();
}

// Null when the palette was deleted or is no longer in the list. Without a list the pointer handed
// in is used as it is, so that palette must outlive this object.
CM_Palette* IM_ColorPalette::LivePalette() const
{
    if (!m_palette)
        return nullptr;
    // The user may have undone the import's palette away (or back, as a new
    // object) meanwhile: the list decides.
    return m_list ? m_list->GetPalette(m_paletteId) : m_palette;
}

void IM_ColorPalette::CopyPaletteToList()
{
    // Values are taken in the current style only. No CMYK value is known for these colours, so
    // they can be found by RGBA alone.
    const CM_StyleId style = m_palette->GetCurrentStyleId();
    for (const auto& entry : m_palette->GetColorList()) {
        const auto* colour = dynamic_cast<const CM_Color*>(entry.get());
        // Gradients, textures and null entries are left out: the lookup holds solid colours.
        if (!colour || colour->GetColorType() != CM_Color::kSolid)
            continue;
        auto container = std::make_unique<IM_ColorContainer>();
        container->m_name = colour->GetName();
        container->m_rgba = colour->GetColor(style);
        container->m_color = GR_Color::CreateWith(colour->GetColorId());
        m_colors.push_back(std::move(container));
    }
}

UT_String IM_ColorPalette::NextName()
{
    return UT_String(std::to_string(m_nameCounter++).c_str());
}

bool IM_ColorPalette::IsInMap(const IM_CMYK* cmyk) const
{
    return GetSmartPtrFromMap(cmyk) != nullptr;
}

bool IM_ColorPalette::IsInMap(const CM_Rgba* rgba) const
{
    return GetSmartPtrFromMap(rgba) != nullptr;
}

UT_SharedPtr<GR_Color> IM_ColorPalette::GetSmartPtrFromMap(const IM_CMYK* cmyk) const
{
    if (!cmyk)
        return nullptr;
    // Goes through in order of insertion, so the first of several equal colours wins. Colours
    // without a CMYK value are skipped.
    for (const auto& container : m_colors)
        if (container->m_cmyk && *container->m_cmyk == *cmyk)
            return container->m_color;
    return nullptr;
}

UT_SharedPtr<GR_Color> IM_ColorPalette::GetSmartPtrFromMap(const CM_Rgba* rgba) const
{
    if (!rgba)
        return nullptr;
    // Also finds colours inserted as CMYK, through their converted value.
    for (const auto& container : m_colors)
        if (container->m_rgba == *rgba)
            return container->m_color;
    return nullptr;
}

// Equal colours are not detected here: a second insert adds a second entry, so callers should ask
// IsInMap first.
bool IM_ColorPalette::InsertIntoMapAndPalette(const UT_String& name, const IM_CMYK* cmyk, const CM_Rgba* rgba)
{
    CM_Palette* palette = LivePalette();
    if ((!cmyk && !rgba) || !palette)
        return false;
    auto container = std::make_unique<IM_ColorContainer>();
    if (cmyk)
        container->m_cmyk = std::make_unique<IM_CMYK>(*cmyk);
    // A given RGBA value wins over the conversion, while the CMYK value stays as a second key.
    // From CMYK alone, full cyan is stored as 0, 255, 255.
    container->m_rgba = rgba ? *rgba : cmyk->CmykToRgba();
    // Only unnamed colours use up a number.
    container->m_name = name.empty() ? NextName() : name;
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* colour = new CM_Color(style, container->m_name, CM_Color::kSolid, -1, false);
    colour->AddColorMarker(style, CM_GradientData(0.0, container->m_rgba));
    palette->AddColor(colour);
    container->m_color = GR_Color::CreateWith(colour->GetColorId());
    m_lastColorId = colour->GetColorId();
    m_colors.push_back(std::move(container));
    return true;
}

// The colour goes into the palette but not into the lookup, so IsInMap will not find it, and
// m_lastColorId stays as it was. With the counter at 5 the name is "6" and the counter ends at 7.
CM_StylizedColor IM_ColorPalette::InsertIntoPalette(const CM_Rgba* rgba)
{
    CM_Palette* palette = LivePalette();
    if (!rgba || !palette)
        return {};
    // The value takes one number and the name the next, as gradients and
    // textures do.
    ++m_nameCounter;
    const CM_StyleId style = palette->GetCurrentStyleId();
    auto* colour = new CM_Color(style, NextName(), CM_Color::kSolid, -1, false);
    colour->AddColorMarker(style, CM_GradientData(0.0, *rgba));
    palette->AddColor(colour);
    return {colour, style};
}

CM_StylizedColor IM_ColorPalette::InsertTextureIntoPalette(BM_Bitmap& bitmap)
{
    CM_Palette* palette = LivePalette();
    if (!palette)
        return {};
    ++m_nameCounter;
    const CM_StyleId style = palette->GetCurrentStyleId();
    // The texture gets its own copy, so the caller's bitmap stays with the caller.
    auto* texture = new CM_Texture(style, NextName(), bitmap.Duplicate(), true);
    palette->AddColor(texture);
    return {texture, style};
}

bool IM_ColorPalette::IsGradientInMap(const UT_String& name) const
{
    return m_gradients.count(name) != 0;
}

const IM_GradientContainer* IM_ColorPalette::GetContainerFromMap(const UT_String& name) const
{
    const auto found = m_gradients.find(name);
    return found == m_gradients.end() ? nullptr : found->second.get();
}

void IM_ColorPalette::InsertIntoGradMap(UT_String name, IM_GradientContainer* gradient)
{
    // Takes ownership before anything else, so the gradient is freed on each way out.
    std::unique_ptr<IM_GradientContainer> owned(gradient);
    if (!owned)
        return;
    // Stops beyond the limit are dropped from the end.
    if (owned->m_stops.size() > kMaxGradientStops)
        owned->m_stops.resize(kMaxGradientStops);
    // A gradient stored earlier under this name is freed, and pointers that GetContainerFromMap
    // gave out for it become invalid.
    m_gradients[std::move(name)] = std::move(owned);
}

// The name must have been stored with InsertIntoGradMap. Each call adds a new palette entry, even
// for the same name. The matrix goes into the returned colour reference and not into the palette,
// and out is written only on success.
bool IM_ColorPalette::InsertGradientIntoPalette(const GR_Matrix2x3& matrix, UT_String name, UT_SharedPtr<GR_Color>& out)
{
    const IM_GradientContainer* gradient = GetContainerFromMap(name);
    CM_Palette* palette = LivePalette();
    if (!gradient || !palette)
        return false;
    ++m_nameCounter;
    const CM_StyleId style = palette->GetCurrentStyleId();
    // Any type other than radial becomes linear.
    const auto type
        = gradient->m_type == IM_GradientContainer::kRadial ? CM_Color::kRadialGradient : CM_Color::kLinearGradient;
    auto* colour = new CM_Color(style, NextName(), type, -1, false);
    for (const CM_GradientData& stop : gradient->m_stops)
        colour->AddColorMarker(style, CM_GradientData(stop.m_position, stop.m_color));
    palette->AddColor(colour);
    m_lastColorId = colour->GetColorId();
    out = GR_Color::CreateWith(colour->GetColorId(), matrix);
    return true;
}

bool IM_ColorPalette::UpdatePaletteList()
{
    CM_Palette* palette = LivePalette();
    // An empty palette is not announced, and one that was announced is not announced again. True
    // means that listeners were told by this very call.
    if (!palette || !m_list || m_announced || palette->GetColorCount() == 0)
        return false;
    m_list->Notify(CM_PaletteListData::kPaletteAdded, m_paletteId);
    m_announced = true;
    return true;
}

void IM_ColorPalette::AddUndoCommand()
{
    if (!m_undo || !m_list || !LivePalette())
        return;
    // The command holds the palette's id and not its address, as undo and redo may replace the
    // object.
    m_undo->AddUndo(new CUI_RemovePaletteCommand(m_list, m_paletteId, false, imcpCurrentScene()),
        IM_LoadString("IDS_IM_REMOVE_PALETTE"));
}

void IM_ColorPalette::DeletePalette()
{
    // A palette that was handed in stays in the list; this object merely lets go of it.
    if (m_created && m_list && LivePalette()) {
        // Listeners hear of the removal once while the id can still be looked up and once after it
        // is gone, but only if they had been told of the palette.
        if (m_announced)
            m_list->Notify(CM_PaletteListData::kPaletteRemoving, m_paletteId);
        m_list->RemovePalette(m_paletteId);
        if (m_announced) {
            m_list->Notify(CM_PaletteListData::kPaletteRemoved, m_paletteId);
            m_announced = false;
        }
    }
    // From here on LivePalette returns null, so later inserts fail and the destructor does not
    // delete again.
    m_palette = nullptr;
}
