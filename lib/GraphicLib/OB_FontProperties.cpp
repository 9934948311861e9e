/*
 * Carries text settings between a GR_TextLayer and plain fields, so what is read from one layer
 * can be applied to another; m_color takes no part either way.
 */
#include "OB_FontProperties.h"

#include "GR_TextLayer.h"

void OB_FontProperties::ReadFrom(const GR_TextLayer& layer)
{
    const GR_TextLayer::TextCursor::TextCursorState& state = layer.getState();
    m_font = state.m_fontId;
    m_size = int32_t(state.m_size);
    m_bold = state.m_bold;
    m_italic = state.m_italic;
    // Folds two flags into one value; subscript wins if both are set.
    m_script = state.m_subscript ? eSubscript : state.m_superscript ? eSuperscript : eNormal;
    m_kerning = state.m_kerning;
    m_kerningOn = state.m_kerningOn;
    m_fillColorId = state.m_fillColor;
    m_alignment = unsigned(layer.getAlignment());
    m_indent = layer.getIndent();
    m_lineSpacing = layer.getLineSpacing();
    m_leftMargin = layer.getLeftMargin();
    m_rightMargin = layer.getRightMargin();
}

void OB_FontProperties::ApplyTo(GR_TextLayer& layer) const
{
    layer.setFont(m_font);
    // Zero or less keeps the layer's size; the cast below would turn -1 into a huge unsigned
    // number.
    if (m_size > 0)
        layer.setSize(unsigned(m_size));
    layer.setBold(m_bold);
    layer.setItalic(m_italic);
    switch (m_script) {
    case eSubscript:
        layer.setSubscript(true);
        break;
    case eSuperscript:
        layer.setSuperscript(true);
        break;
    // Any other value, 7 as much as eNormal, clears both flags.
    default:
        layer.setSubscript(false);
        layer.setSuperscript(false);
    }
    layer.setKerning(int(m_kerning));
    layer.setKerning(m_kerningOn);
    layer.setFillColor(m_fillColorId);
    // Being unsigned, m_alignment needs only an upper check; a larger value leaves the layer's
    // alignment alone.
    if (m_alignment <= GR_TextLayer::eJustify)
        layer.setAlignment(GR_TextLayer::BlockFormatStyle_(m_alignment));
    layer.setIndent(m_indent);
    layer.setLineSpacing(m_lineSpacing);
    layer.setLeftMargin(m_leftMargin);
    layer.setRightMargin(m_rightMargin);
}
