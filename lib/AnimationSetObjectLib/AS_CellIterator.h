#pragma once

class AS_SPCompositionOrder;
class CDopeSheetObj;

// The cursor over one scene. Notices carry copies of it; the animation set
// binds the global one to the current scene.
class AS_CellIterator
{
public:
    AS_CellIterator() = default;
    virtual ~AS_CellIterator() = default;
    AS_CellIterator(const AS_CellIterator&) = default;
    AS_CellIterator& operator=(const AS_CellIterator&) = default;

    // Binds the iterator to a scene and its level tree.
    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
    {
        m_dopeSheet = scene;
        m_compositionOrder = order;
    }

    CDopeSheetObj* GetDopeSheet() const { return m_dopeSheet; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_compositionOrder; }

private:
    AS_SPCompositionOrder* m_compositionOrder = nullptr;
    CDopeSheetObj* m_dopeSheet = nullptr;
};
