#pragma once

class CDopeSheetObj;

// A scene notice. It lives at the storage layer, beside the scene id, so
// that the colour model below the scene model can follow scene notices.
// Kind 0: a scene was added; 1: a scene was removed; 5: a
// scene became the current scene.
struct AS_DopeSheetUpdateData
{
    enum enNotifKind : int
    {
        kSceneAdded = 0,
        kSceneRemoved = 1,
        kCurrentSceneChanged = 5
    };

    CDopeSheetObj* m_dopeSheet = nullptr;
    enNotifKind m_kind = kSceneAdded;
};

class AS_DopeSheetObserverInterface
{
public:
    virtual void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) = 0;

protected:
    ~AS_DopeSheetObserverInterface() = default;
};
