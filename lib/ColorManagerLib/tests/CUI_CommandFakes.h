#pragma once

#include "CM_FavoriteColorBase.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"

#include <vector>

// The palette editor as the palette commands meet it: it observes the list,
// records every notice and, on a colour-removal notice, removes the colour
// from its palette; a colour already gone leaves the palette as it is.
class CUI_ColorDlg : public CM_PaletteListObserverInterface
{
public:
    explicit CUI_ColorDlg(CM_PaletteList& list)
        : m_list(list)
    {
        m_list.AddObserver(this);
    }
    ~CUI_ColorDlg() { m_list.RemoveObserver(this); }
    CUI_ColorDlg(const CUI_ColorDlg&) = delete;
    CUI_ColorDlg& operator=(const CUI_ColorDlg&) = delete;

    void OnUpdatePaletteList(const CM_PaletteListData& data) override
    {
        m_notices.push_back(data);
        if (data.m_kind != CM_PaletteListData::kColorRemoving)
            return;
        CM_Palette* palette = m_list.GetPalette(data.m_paletteId);
        if (!palette)
            return;
        const size_t index = palette->Find(data.m_colorId);
        if (index < palette->GetColorCount())
            palette->RemoveColor(index);
    }

    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const CM_PaletteListData& n : m_notices)
            kinds.push_back(n.m_kind);
        return kinds;
    }

    std::vector<CM_PaletteListData> m_notices;

private:
    CM_PaletteList& m_list;
};

// One colour pot of the colour editor.
class CUI_FavoriteColor : public CM_FavoriteColorBase
{
public:
    explicit CUI_FavoriteColor(const CM_Rgba& colour)
        : m_colour(colour)
    { }
    void InitColor(const CM_Rgba& colour) override { m_colour = colour; }
    CM_Rgba GetColor() const override { return m_colour; }
    void Activated() override { ++m_activations; }

    CM_Rgba m_colour;
    int m_activations = 0;
};
