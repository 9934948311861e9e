#pragma once

#include "DD_DropMode.h"
#include "UT_Id.h"
#include "VS_Vector.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CPersistentObjBase;
class DD_DragBmpList;
class DD_DragObject;
class DD_DragObjectDescriptor;

// What a drag payload tells before the drop: everything but the data.
struct DD_DragPayloadHeader
{
    DD_DropMode m_mode;
    int32_t m_version = 0;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
    std::array<float, 6> m_previewSize {};
    UT_Id m_dragId;
    std::unique_ptr<DD_DragObjectDescriptor> m_descriptor;

    DD_DragPayloadHeader();
    DD_DragPayloadHeader(DD_DragPayloadHeader&&) noexcept;
    DD_DragPayloadHeader& operator=(DD_DragPayloadHeader&&) noexcept;
    ~DD_DragPayloadHeader();
};

// The private drag payload of the toolkit bridge: a self-contained
// persistence stream of the drop mode, the version, (from 58 on) the bitmap
// flag and list, the two preview vectors widened to doubles, the drag id,
// the descriptor and the data, under the product's MIME type. Written and
// read here, apart from the events, so that any bytes can be tried on them.
class DD_QtUtility
{
public:
    // Payloads larger than this are not read.
    static constexpr qsizetype kMaxPayload = qsizetype(256) << 20;

    // The product's drag MIME type (configuration string key 19).
    static QString MimeType();

    // Data versions 30 and 31 are written as the stream's own 58. Data from
    // a platform drag is decoded first.
    static QByteArray WritePayload(const DD_DropMode& mode, const DD_DragObject& drag, const VS_Vector& previewMin,
        const VS_Vector& previewMax, const UT_Id& dragId);
    // Reads everything up to the descriptor. A payload no writer makes (an
    // unknown version, a wrong class, too few bytes, too many) is the
    // storage error.
    static void ReadPayloadHeader(const QByteArray& payload, DD_DragPayloadHeader& header);
    // Reads the whole payload at `dataVersion` and returns its data, which
    // must fit its descriptor; the caller owns it. Errors as above.
    static CPersistentObjBase* ReadPayloadData(const QByteArray& payload, int32_t dataVersion);
};
