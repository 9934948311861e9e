#pragma once

#include "CM_GradientData.h"
#include "CM_Rgba.h"
#include "CM_StylizedColor.h"
#include "CM_Types.h"
#include "GR_Color.h"
#include "GR_Matrix2x3.h"
#include "IM_CMYK.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BM_Bitmap;
class CM_Palette;
class CM_PaletteList;
class UT_UndoRedoManager;

// One solid colour an import collected.
class IM_ColorContainer
{
public:
    virtual ~IM_ColorContainer() = default;

    // None for a colour the file gave only as red, green and blue.
    std::unique_ptr<IM_CMYK> m_cmyk;
    CM_Rgba m_rgba;
    UT_SharedPtr<GR_Color> m_color;
    UT_String m_name;
};

// A gradient an import read, before it joins the palette.
class IM_GradientContainer
{
public:
    enum Type : int32_t
    {
        kLinear = 1,
        kRadial = 2
    };

    int32_t m_type = kLinear;
    // In file order; positions 0 to 1.
    std::vector<CM_GradientData> m_stops;
};

// The palette one import fills: every colour met is matched against those
// already collected (by CMYK value, by RGB value, gradients by name) and new
// ones are added to the palette. A palette this object created is announced
// to the list's observers once it holds colours, and removed again when the
// import brought none.
class IM_ColorPalette
{
public:
    // Gradients keep at most this many stops.
    static constexpr size_t kMaxGradientStops = 8;

    // With `existing` that palette is used and its solid colours are
    // collected; without, a new palette named after `name` is created in the
    // list.
    IM_ColorPalette(UT_String name, CM_PaletteList* list, UT_UndoRedoManager* undo, CM_Palette* existing);
    virtual ~IM_ColorPalette();
    IM_ColorPalette(const IM_ColorPalette&) = delete;
    IM_ColorPalette& operator=(const IM_ColorPalette&) = delete;

    // CMYK matches only colours collected with a CMYK value.
    bool IsInMap(const IM_CMYK* cmyk) const;
    bool IsInMap(const CM_Rgba* rgba) const;
    // The drawing colour of the first collected colour with the value; none
    // for no match or a null value.
    UT_SharedPtr<GR_Color> GetSmartPtrFromMap(const IM_CMYK* cmyk) const;
    UT_SharedPtr<GR_Color> GetSmartPtrFromMap(const CM_Rgba* rgba) const;
    // Adds a solid colour to the palette and the collection; the RGB value
    // defaults to the converted CMYK value and an empty name to the next
    // number. False when both values are null or there is no palette.
    bool InsertIntoMapAndPalette(const UT_String& name, const IM_CMYK* cmyk, const CM_Rgba* rgba);
    // Adds a solid colour to the palette only; a null colour on failure.
    CM_StylizedColor InsertIntoPalette(const CM_Rgba* rgba);
    // Adds a texture showing a copy of the bitmap.
    CM_StylizedColor InsertTextureIntoPalette(BM_Bitmap& bitmap);

    bool IsGradientInMap(const UT_String& name) const;
    const IM_GradientContainer* GetContainerFromMap(const UT_String& name) const;
    // Takes the gradient, its stops cut to the first eight; a gradient of
    // the same name goes.
    void InsertIntoGradMap(UT_String name, IM_GradientContainer* gradient);
    // Adds the named gradient to the palette; `out` becomes a drawing colour
    // of it placed by the matrix. False when the name is unknown.
    bool InsertGradientIntoPalette(const GR_Matrix2x3& matrix, UT_String name, UT_SharedPtr<GR_Color>& out);

    // Tells the list's observers of the palette once it holds colours; true
    // only when it did so now.
    bool UpdatePaletteList();
    // Files the undo step that removes the palette again.
    void AddUndoCommand();
    // Removes the palette this object created from the list.
    void DeletePalette();

    CM_Palette* GetPalette() const { return m_palette; }
    const CM_ColorId_t& GetLastColorId() const { return m_lastColorId; }
    size_t GetCollectedCount() const { return m_colors.size(); }

private:
    void CopyPaletteToList();
    UT_String NextName();
    // The palette, when the list still holds it.
    CM_Palette* LivePalette() const;

    CM_ColorId_t m_lastColorId;
    UT_String m_name;
    std::vector<std::unique_ptr<IM_ColorContainer>> m_colors;
    std::map<UT_String, std::unique_ptr<IM_GradientContainer>> m_gradients;
    bool m_created = false;
    CM_Palette* m_palette = nullptr;
    CM_ColorId_t m_paletteId;
    int32_t m_nameCounter = 1;
    CM_PaletteList* m_list = nullptr;
    UT_UndoRedoManager* m_undo = nullptr;
    bool m_announced = false;
};
