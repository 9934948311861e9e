#pragma once

#include "CM_Types.h"
#include "OB_Observable.h"

// A colour's value changed; the first field is the colour's id.
struct CM_ColorUpdateData
{
    CM_ColorId_t m_colorId;
};

class CM_ColorEditorObserverInterface
{
public:
    virtual void OnUpdateColorEditor(const CM_ColorUpdateData& data) = 0;

protected:
    ~CM_ColorEditorObserverInterface() = default;
};

// The one process-wide observable of colour edits: every colour editor
// registers here and hears of every edited colour.
class CM_GlobalColorEditorObservable : public OB_Observable<CM_ColorEditorObserverInterface, CM_ColorUpdateData,
                                           &CM_ColorEditorObserverInterface::OnUpdateColorEditor>
{
public:
    static CM_GlobalColorEditorObservable& Instance();

private:
    CM_GlobalColorEditorObservable() = default;
};
