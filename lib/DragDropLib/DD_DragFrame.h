#pragma once

#include "CPersistentObjBase.h"
#include "UT_Id.h"
#include "UT_String.h"

// One frame of a dragged sequence: the frame's data (a DD_DragDataStore
// holding a drawing's content, when the frame carries content), the
// drawing's name within its level as label, the ids of the library template
// drawing it came from, and the cell's annotation.
class DD_DragFrame : public CPersistentObjBase
{
public:
    DD_DragFrame();
    DD_DragFrame(CPersistentObjBase* data, bool ownsData, const UT_String& label, const UT_Id& drawingId,
        const UT_Id& templateId, const UT_Id& templateVersionId, const UT_String& annotation);
    ~DD_DragFrame() override;
    DD_DragFrame(const DD_DragFrame&) = delete;
    DD_DragFrame& operator=(const DD_DragFrame&) = delete;

    // The data, the label and the annotation; the ids only in streams of the
    // second version family, which carry them (the drawing id above 10001,
    // the template ids above 10003). Writing never writes them.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    CPersistentObjBase* GetDataFrame() const { return m_data; }
    const UT_String& GetLabel() const { return m_label; }
    const UT_String& GetAnnotation() const { return m_annotation; }
    // The id of the template drawing the frame's drawing came from.
    const UT_Id& GetDrawingId() const { return m_drawingId; }
    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }

private:
    void DeleteData();

    UT_String m_label;
    UT_String m_annotation;
    UT_Id m_drawingId;
    UT_Id m_templateId {0};
    UT_Id m_templateVersionId {0};
    CPersistentObjBase* m_data = nullptr;
    bool m_ownsData = false;
};
