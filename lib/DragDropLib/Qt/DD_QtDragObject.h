#pragma once

#include "DD_NativeDragObject.h"

#include <QByteArray>

#include <cstdint>

class QMimeData;

// The data of a toolkit drop. The payload's bytes are copied when the drop
// arrives (the toolkit's MIME data lives only while the drop is handled)
// and decoded at the payload's version the first time they are asked for.
class DD_QtDragObject : public DD_NativeDragObject
{
public:
    DD_QtDragObject(const QMimeData* source, int32_t dataVersion);

    // The payload's data object; for a file drop from the desktop an empty
    // DD_DragObjectDataList (the paths travel in the descriptor); null when
    // the drop holds neither. A payload that cannot be read is the storage
    // error.
    CPersistentObjBase* ConvertNativeData() override;

private:
    QByteArray m_payload;
    bool m_hasUris = false;
    int32_t m_dataVersion;
};
