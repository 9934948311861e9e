/*
 * Answers a property question from the writer's settings: it fetches the atom, then hands it out
 * whole or as a fixed-size record with the listed fields in host order. The value is untyped, so
 * the layout decides what the caller must pass.
 */
#include "MMX_TrackSource.h"

#include "QT_Exception.h"

#include <cstring>

namespace {

// Shifting makes the result independent of the host's byte order: bytes 1 and 2 give 258. The
// width may be at most 4.
uint32_t TrackSourceReadBig(const uint8_t* bytes, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

int32_t MMX_TrackSource::AnswerFromSettings(
    uint32_t trackKind, uint32_t selector, const SettingLayout& layout, void* value) const
{
    if (layout.kind == SettingKind::kNone || !m_exporter || !value)
        return kParamErr;
    std::vector<uint8_t> data;
    try {
        if (!m_exporter->GetAtom(trackKind, selector, data))
            return kParamErr;
    } catch (const QT_Exception& e) {
        return e.GetCode();
    }
    if (layout.kind == SettingKind::kBytes) {
        *static_cast<std::vector<uint8_t>*>(value) = std::move(data);
        return kNoErr;
    }
    // Longer data is cut to the record; shorter data would make the copy read past its end.
    if (data.size() < layout.size)
        return kParamErr;
    auto* out = static_cast<uint8_t*>(value);
    std::memcpy(out, data.data(), layout.size);
    for (const SettingLayout::Field& field : layout.fields) {
        const uint32_t host = TrackSourceReadBig(data.data() + field.offset, field.width);
        if (field.width == 2) {
            const uint16_t half = uint16_t(host);
            std::memcpy(out + field.offset, &half, 2);
        } else {
            std::memcpy(out + field.offset, &host, 4);
        }
    }
    return kNoErr;
}
