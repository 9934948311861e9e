#pragma once

#include "BM_PixelMap.h"
#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "CM_TestSupport.h"
#include "CM_Texture.h"
#include "CPersistentStore.h"
#include "CUI_CommandFakes.h"
#include "DB_MemFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cuitest {

constexpr int32_t kScene = 0;
constexpr int32_t kOtherScene = 1;

constexpr CM_Rgba kPalette[]
    = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {90, 90, 90, 255}, {250, 180, 200, 255}};
constexpr long long kTexture = 106;
constexpr CM_Rgba kPink(255, 105, 180, 255);

inline CM_Color* Solid(const CM_StyleId& style, const CM_Rgba& c, long long id, const char16_t* name = u"colour")
{
    auto* colour = new CM_Color(style, UT_String(name), CM_Color::kSolid, id, true);
    colour->AddColorMarker(style, CM_GradientData(0.0, c));
    return colour;
}

// Textures are left as they are. Gives every marker of the colour's value of `style` the colour `c`.
inline void Recolour(CM_BaseColorObj* entry, const CM_StyleId& style, const CM_Rgba& c)
{
    auto* colour = dynamic_cast<CM_Color*>(entry);
    if (!colour)
        return;
    std::vector<CM_GradientData> markers(colour->Begin(style), colour->End(style));
    for (CM_GradientData marker : markers) {
        marker.m_color = c;
        colour->ModifyColorMarker(style, marker);
    }
}

inline CM_Rgba ColourOf(const CM_Palette& palette, long long id, const CM_StyleId& style)
{
    return dynamic_cast<const CM_Color*>(palette.GetColor(UT_Id::FromValue(id)))->GetColor(style);
}

// The object's record in a self-contained store: its whole state by value.
inline std::vector<uint8_t> Bytes(const CPersistentObjBase& object)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        object.Store(store);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A palette list with two scenes and two palettes: "Day" (colours 101 to
// 105 and texture 106, types "Sun" and "Moon", Sun current, the other scene showing Moon)
// and "Night" (colours 201 and 202), observed by a palette editor when asked.
struct Model
{
    explicit Model(bool withEditor = true)
    {
        list.AddNewScene(kScene);
        list.AddNewScene(kOtherScene);
        day = list.CreateNewPalette(UT_String(u"Day"), UT_String(u"Sun"));
        sun = day->GetCurrentStyleId();
        for (int i = 0; i < 5; ++i)
            day->AddColor(Solid(sun, kPalette[i], 101 + i));
        day->AddColor(new CM_Texture(sun, UT_String(u"cloth"), new BM_PixelMapRgba32(2, 2), true, kTexture));
        day->Clone(UT_String(u"Moon"));
        moon = day->GetCurrentStyleId();
        Recolour(day->GetColor(UT_Id(101)), moon, kPink);
        day->SetCurrentType(0);
        list.SetPaletteStyleFor(kScene, day->GetPaletteId(), sun);
        list.SetPaletteStyleFor(kOtherScene, day->GetPaletteId(), moon);
        night = list.CreateNewPalette(UT_String(u"Night"), UT_String(u"Dark"));
        for (int i = 0; i < 2; ++i)
            night->AddColor(Solid(night->GetCurrentStyleId(), kPalette[i], 201 + i));
        if (withEditor)
            editor = std::make_unique<CUI_ColorDlg>(list);
    }

    std::vector<uint8_t> State() const { return Bytes(list); }
    std::vector<int> Kinds() const { return editor ? editor->Kinds() : std::vector<int>(); }

    // Snapshots must keep every colour even though the product's
    // configuration (key 11 false) writes only the first one to projects.
    cmtest::ColorEnvironment env {false};
    cmtest::FakeAnimationSet set;
    CM_PaletteList list {true};
    std::unique_ptr<CUI_ColorDlg> editor;
    CM_Palette* day = nullptr;
    CM_Palette* night = nullptr;
    CM_StyleId sun;
    CM_StyleId moon;
};

} // namespace cuitest
