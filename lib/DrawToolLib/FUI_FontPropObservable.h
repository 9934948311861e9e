#pragma once

#include "OB_FontProperties.h"
#include "OB_Observable.h"

#include <cstdint>

// A font property the font panel changed: its code, and whether the change
// is to be recorded for undo.
struct OB_FontPropUpdateData
{
    int32_t m_property = 0;
    bool m_recordUndo = false;
};

class FUI_FontPropObserverInterface
{
public:
    virtual ~FUI_FontPropObserverInterface() = default;
    virtual void OnUpdateFontProperties(const OB_FontPropUpdateData& data) = 0;
};

// The one font-property observable between the font panel and the text
// tools; the panel writes the shared properties before it notifies.
class FUI_FontPropObservable : public OB_Observable<FUI_FontPropObserverInterface, OB_FontPropUpdateData,
                                   &FUI_FontPropObserverInterface::OnUpdateFontProperties>
{
public:
    OB_FontProperties& GetFontProperties() { return m_properties; }

private:
    OB_FontProperties m_properties;
};

// Made on first use, kept until exit.
FUI_FontPropObservable& FUI_GlobalFontPropObservable();
