/*
 * Checks OB_FontProperties as a plain value and as a carrier of text settings to and from a
 * GR_TextLayer. The first test pins the defaults and what ReadFrom takes from a fresh layer; the
 * second sends a changed set through ApplyTo and reads it back into a new object.
 */
#include "GR_TextLayer.h"
#include "OB_FontProperties.h"

#include <gtest/gtest.h>

TEST(FontProperties, DefaultsAndTheLayerOwnSize)
{
    const OB_FontProperties defaults;
    EXPECT_EQ(defaults.m_size, 12);
    EXPECT_TRUE(defaults.m_kerningOn);
    EXPECT_EQ(defaults.m_color, QColor(Qt::black));
    EXPECT_EQ(defaults.m_font, 0u);
    EXPECT_EQ(defaults.m_fillColorId, 0);

    // The layer's 36 and 2 differ from the defaults 12 and 0, so these checks fail if ReadFrom
    // copies nothing. Red is set beforehand to show that the read leaves m_color alone.
    OB_FontProperties read;
    read.m_color = QColor(Qt::red);
    GR_TextLayer layer;
    read.ReadFrom(layer);
    EXPECT_EQ(read.m_size, 36);
    EXPECT_EQ(read.m_script, OB_FontProperties::eNormal);
    EXPECT_EQ(read.m_fillColorId, 2);
    EXPECT_EQ(read.m_color, QColor(Qt::red)) << "the tools do not fill the display colour";
}

TEST(FontProperties, ScriptsAndSettingsGoBothWays)
{
    GR_TextLayer layer;
    OB_FontProperties p;
    p.m_size = 20;
    p.m_bold = true;
    p.m_script = OB_FontProperties::eSuperscript;
    p.m_alignment = GR_TextLayer::eJustify;
    p.m_indent = 3;
    p.m_lineSpacing = 4;
    p.m_leftMargin = 5;
    p.m_rightMargin = 6;
    p.m_kerning = 2;
    p.m_kerningOn = false;
    p.m_fillColorId = 77;
    p.ApplyTo(layer);
    OB_FontProperties back;
    back.ReadFrom(layer);
    EXPECT_EQ(back.m_size, 20);
    EXPECT_TRUE(back.m_bold);
    EXPECT_EQ(back.m_script, OB_FontProperties::eSuperscript);
    EXPECT_EQ(back.m_alignment, unsigned(GR_TextLayer::eJustify));
    EXPECT_EQ(back.m_indent, 3);
    EXPECT_EQ(back.m_lineSpacing, 4);
    EXPECT_EQ(back.m_leftMargin, 5);
    EXPECT_EQ(back.m_rightMargin, 6);
    EXPECT_EQ(back.m_kerning, 2);
    EXPECT_FALSE(back.m_kerningOn);
    EXPECT_EQ(back.m_fillColorId, 77);

    // Script 0 turns both off, even when neither was on.
    p.m_script = OB_FontProperties::eNormal;
    // This call has the superscript from the first ApplyTo to clear; the next one meets a layer
    // with both flags already off.
    p.ApplyTo(layer);
    EXPECT_FALSE(layer.getState().m_subscript);
    EXPECT_FALSE(layer.getState().m_superscript);
    p.ApplyTo(layer);
    back.ReadFrom(layer);
    EXPECT_EQ(back.m_script, OB_FontProperties::eNormal);
}
