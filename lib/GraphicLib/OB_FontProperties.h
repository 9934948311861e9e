#pragma once

#include <QColor>

#include <cstdint>

class GR_TextLayer;

// The text settings the font panel and the drawing tools exchange: the
// character format at the text cursor and the paragraph settings of the text
// layer.
class OB_FontProperties
{
public:
    enum Script : int32_t
    {
        eNormal = 0,
        eSubscript = 1,
        eSuperscript = 2
    };

    OB_FontProperties() = default;
    OB_FontProperties(const OB_FontProperties&) = default;
    OB_FontProperties& operator=(const OB_FontProperties&) = default;

    // The settings of a layer and of its cursor's format; the display colour
    // is left as it is.
    void ReadFrom(const GR_TextLayer& layer);
    // Gives the layer these settings through its setters (a size below 1
    // point is not applied).
    void ApplyTo(GR_TextLayer& layer) const;

    unsigned m_font = 0;
    int32_t m_size = 12;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_script = eNormal;
    unsigned m_alignment = 0;
    int32_t m_kerning = 0;
    bool m_kerningOn = true;
    int32_t m_indent = 0;
    int32_t m_lineSpacing = 0;
    int32_t m_leftMargin = 0;
    int32_t m_rightMargin = 0;
    QColor m_color = QColor(0, 0, 0);
    int64_t m_fillColorId = 0;
};
