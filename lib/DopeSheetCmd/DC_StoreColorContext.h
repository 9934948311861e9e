#pragma once

#include "CDopeSheetObj.h"
#include "CPersistentStore.h"

// Writes or reads drawings and levels under a scene's palettes and id while
// it lives, then puts the store's colour context back.
class DC_StoreColorContext
{
public:
    DC_StoreColorContext(CPersistentStore& store, const CDopeSheetObj& scene)
        : m_store(store)
        , m_previousScene(store.GetDopeSheetId())
        , m_previousPalettes(store.SetColorContext(scene.GetPalList(), scene.GetId()))
    { }
    ~DC_StoreColorContext() { m_store.SetColorContext(m_previousPalettes, m_previousScene); }
    DC_StoreColorContext(const DC_StoreColorContext&) = delete;
    DC_StoreColorContext& operator=(const DC_StoreColorContext&) = delete;

private:
    CPersistentStore& m_store;
    int32_t m_previousScene;
    CM_PaletteList* m_previousPalettes;
};
