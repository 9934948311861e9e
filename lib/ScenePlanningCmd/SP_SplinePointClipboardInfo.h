#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

// A copied key of a motion path: its position, its tension, continuity and
// bias, the pivot, the rotation and the two scales at the key's frame. On
// the clipboard (format kFormat) it is its twelve floats, 48 bytes in host
// byte order.
struct SP_SplinePointClipboardInfo
{
    static constexpr const char* kFormat = "Doodlet Spline Point";
    static constexpr std::size_t kSize = 48;

    std::array<char, kSize> ToBytes() const
    {
        std::array<char, kSize> bytes {};
        std::memcpy(bytes.data(), this, kSize);
        return bytes;
    }
    // The record of a clipboard body: any process may have written it, so
    // anything but exactly 48 bytes of finite numbers is refused.
    static std::optional<SP_SplinePointClipboardInfo> FromBytes(const void* data, std::size_t size)
    {
        if (!data || size != kSize)
            return std::nullopt;
        SP_SplinePointClipboardInfo info;
        std::memcpy(&info, data, kSize);
        for (float v : {info.m_x, info.m_y, info.m_z, info.m_tension, info.m_continuity, info.m_bias, info.m_pivotX,
                 info.m_pivotY, info.m_pivotZ, info.m_rotation, info.m_scaleEW, info.m_scaleNS})
            if (!std::isfinite(v))
                return std::nullopt;
        return info;
    }

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    float m_tension = 0.0f;
    float m_continuity = 0.0f;
    float m_bias = 0.0f;
    float m_pivotX = 0.0f;
    float m_pivotY = 0.0f;
    float m_pivotZ = 0.0f;
    float m_rotation = 0.0f;
    float m_scaleEW = 0.0f;
    float m_scaleNS = 0.0f;
};
static_assert(sizeof(SP_SplinePointClipboardInfo) == SP_SplinePointClipboardInfo::kSize);

// Which parts of a copied key a paste applies.
struct SP_SplinePointPasteSpec
{
    bool m_motionX = false;
    bool m_motionY = false;
    bool m_motionZ = false;
    bool m_tension = false;
    bool m_continuity = false;
    bool m_bias = false;
    bool m_pivot = false;
    bool m_rotation = false;
    bool m_scaleEW = false;
    bool m_scaleNS = false;
};
