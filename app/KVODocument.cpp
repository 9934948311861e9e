#include "KVODocument.h"

#include "CAnimationSetObj.h"
#include "KVOApplication.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

KVODocument::KVODocument(QObject* parent)
    : QObject(parent)
    , m_title(u"Untitled")
{
    setObjectName(QStringLiteral("Document"));
}

KVODocument::~KVODocument()
{
    if (KVOApplication* application = KVOApplication::Instance())
        application->OnCloseDocument();
    if (CAnimationSetObj::s_pAS == m_animationSet.get())
        CAnimationSetObj::s_pAS = nullptr;
}

void KVODocument::OnNewDocument()
{
    m_animationSet = std::make_unique<CAnimationSetObj>();
    m_animationSet->InitializeEmptyAnim(UT_String());
    CAnimationSetObj::s_pAS = m_animationSet.get();
    m_animationSet->SetCurrentDopeSheet(m_animationSet->GetCurrentDopeSheet(), CAnimationSetObj::kScene);
    m_title = m_animationSet->Get_AnimationSet_Name();
    if (KVOApplication* application = KVOApplication::Instance())
        application->OnNewDocument();
}

bool KVODocument::save()
{
    // TODO(app): store the project; nothing can be written yet, and the
    // user hears why the project stays open.
    UT_ErrorMessage(UT_LoadString(UT_String(u"IDS_DOC_SAVE_UNAVAILABLE")));
    return false;
}
