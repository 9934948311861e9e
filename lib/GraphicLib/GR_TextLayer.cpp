#include "GR_TextLayer.h"

#include "CPersistentStore.h"

#include <cmath>

GR_TextLayer::GR_TextLayer() = default;

GR_TextLayer::GR_TextLayer(const GR_TextLayer& other)
    : m_stream(other.m_stream)
    , m_settings(other.m_settings)
    , m_transform(other.m_transform)
{ }

GR_TextLayer& GR_TextLayer::operator=(const GR_TextLayer& other)
{
    m_stream = other.m_stream;
    m_settings = other.m_settings;
    m_transform = other.m_transform;
    return *this;
}

GR_TextLayer::~GR_TextLayer() = default;

void GR_TextLayer::cleanUp() { }

GR_Box2d GR_TextLayer::getPlainBox() const
{
    GR_Box2d box;
    box.AddClosed({0.0, 0.0});
    box.AddClosed({0.0, 100.0});
    return box;
}

void GR_TextLayer::getTransfoBox(GR_Point2d corners[4]) const
{
    const GR_Box2d box = getPlainBox();
    corners[0] = m_transform.Transform(box.m_min);
    corners[1] = m_transform.Transform(GR_Point2d(box.m_max.m_x, box.m_min.m_y));
    corners[2] = m_transform.Transform(box.m_max);
    corners[3] = m_transform.Transform(GR_Point2d(box.m_min.m_x, box.m_max.m_y));
}

void GR_TextLayer::Store(CPersistentStore& store) const
{
    const Settings& s = m_settings;
    store << static_cast<int32_t>(m_stream.size());
    if (!m_stream.empty())
        store.StoreBuffer(m_stream.data(), static_cast<uint32_t>(m_stream.size()));
    store << s.m_cursorOffset << s.m_charCount << s.m_cursorIndex << s.m_indexInRecord << s.m_positioned << s.m_bold
          << s.m_italic << s.m_kerningOn << s.m_subscript << s.m_superscript << s.m_kerning
          << static_cast<long long>(s.m_fillColor) << s.m_fontId << s.m_size << s.m_selectionAnchor
          << s.m_selectionCount << s.m_fixedWidth << s.m_textWidth << s.m_alignment << s.m_leftMargin
          << s.m_rightMargin << s.m_indent << s.m_lineSpacing;
    store << m_transform.m_xAxis.m_x << m_transform.m_xAxis.m_y << m_transform.m_yAxis.m_x << m_transform.m_yAxis.m_y
          << m_transform.m_origin.m_x << m_transform.m_origin.m_y;
}

void GR_TextLayer::Load(CPersistentStore& store)
{
    int32_t length = 0;
    store >> length;
    if (length < 0)
        store.ThrowUnexpectedData();
    store.RequireRemaining(uint64_t(length));
    std::vector<uint8_t> stream(static_cast<size_t>(length));
    if (length > 0)
        store.LoadBuffer(stream.data(), static_cast<uint32_t>(length));
    Settings s;
    long long fill = 0;
    store >> s.m_cursorOffset >> s.m_charCount >> s.m_cursorIndex >> s.m_indexInRecord >> s.m_positioned >> s.m_bold
        >> s.m_italic >> s.m_kerningOn >> s.m_subscript >> s.m_superscript >> s.m_kerning >> fill >> s.m_fontId
        >> s.m_size >> s.m_selectionAnchor >> s.m_selectionCount >> s.m_fixedWidth >> s.m_textWidth
        >> s.m_alignment >> s.m_leftMargin >> s.m_rightMargin >> s.m_indent >> s.m_lineSpacing;
    s.m_fillColor = fill;
    GR_Matrix2x3 transform;
    store >> transform.m_xAxis.m_x >> transform.m_xAxis.m_y >> transform.m_yAxis.m_x >> transform.m_yAxis.m_y
        >> transform.m_origin.m_x >> transform.m_origin.m_y;
    // The transform places the block among the strokes: it must be finite
    // like their coordinates.
    for (const double v : {transform.m_xAxis.m_x, transform.m_xAxis.m_y, transform.m_yAxis.m_x,
             transform.m_yAxis.m_y, transform.m_origin.m_x, transform.m_origin.m_y, s.m_textWidth})
        if (!std::isfinite(v))
            store.ThrowUnexpectedData();
    m_stream = std::move(stream);
    m_settings = s;
    m_transform = transform;
}
