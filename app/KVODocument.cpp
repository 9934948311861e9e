#include "KVODocument.h"

#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

KVODocument::KVODocument(QObject* parent)
    : QObject(parent)
    , m_title(u"Untitled")
{
    setObjectName(QStringLiteral("Document"));
}

bool KVODocument::save()
{
    // TODO(app): store the project; nothing can be written yet, and the
    // user hears why the project stays open.
    UT_ErrorMessage(UT_LoadString(UT_String(u"IDS_DOC_SAVE_UNAVAILABLE")));
    return false;
}
