/*
 * Ties cached canvas objects to a bitmap through one unique id: pixel changes mark them dirty,
 * destruction destroys them.
 */
#include "VS_QYRBitmapHook.h"

#include "VS_CanvasObjManager.h"

VS_QYRBitmapHook::VS_QYRBitmapHook()
    : m_canvasObjId(VS_CanvasObjManager::Instance().GetUniqueId())
{ }

VS_QYRBitmapHook::~VS_QYRBitmapHook()
{
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_canvasObjId);
}

void VS_QYRBitmapHook::NotifyChange()
{
    VS_CanvasObjManager::Instance().MarkAllCanvasObjAsDirty(m_canvasObjId);
}
