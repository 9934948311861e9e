/*
 * Defines the special members where GR_Color.h is included, since the header only declares
 * GR_Color; the attribute constructor leaves both stops at their default of false.
 */
#include "GR_StrokeData.h"

#include "GR_Color.h"

GR_StrokeData::GR_StrokeData()
    : m_lineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f)
{ }

GR_StrokeData::GR_StrokeData(const GR_StrokeData& other) = default;

GR_StrokeData& GR_StrokeData::operator=(const GR_StrokeData& other) = default;

GR_StrokeData::GR_StrokeData(const GR_BezierPath2d& path, const GR_StrokeData& attributes)
    : m_path(path)
    , m_color0(attributes.m_color0)
    , m_color1(attributes.m_color1)
    , m_lineStyle(attributes.m_lineStyle)
{ }

GR_StrokeData::~GR_StrokeData() = default;
