#pragma once

#include "AS_DopeSheetLevelType.h"
#include "UT_Id.h"
#include "UT_String.h"

#include <cstdint>

class AS_DrawingObjCreator;
class CPersistentStore;
class GR_DrawingObj;

// One drawing of a drawing level's shared data: its name within the level,
// its id, its lock, its template origin and its content. Content of a project
// lives in a file of its own, read on first use and written back only when
// it changed.
class AS_DopeSheetDrawingObj
{
public:
    AS_DopeSheetDrawingObj();
    // Copying moves the content: the source is left without it.
    AS_DopeSheetDrawingObj(AS_DopeSheetDrawingObj& other);
    AS_DopeSheetDrawingObj& operator=(AS_DopeSheetDrawingObj& other);
    virtual ~AS_DopeSheetDrawingObj();

    virtual void Load(CPersistentStore& store);
    // Writes the record and, in a project store, the content file when the
    // content changed. A content file that cannot be written is logged and
    // fails the store: the record never claims a file that is not there.
    virtual void Store(CPersistentStore& store);

    void Init(DopeSheetDrawingId id, AS_DrawingObjCreator* creator);

    const UT_String& GetNameSuffix() const { return m_nameSuffix; }
    void SetNameSuffix(const UT_String& suffix);
    DopeSheetDrawingId GetDrawingId() const { return m_drawingId; }
    void SetDrawingId(DopeSheetDrawingId id) { m_drawingId = id; }
    // The base name of the creator, "-", the suffix.
    UT_String GetName() const;
    static UT_String BuildDisplayName(const UT_String& base, const UT_String& suffix);
    AS_DrawingObjCreator* GetCreator() const { return m_creator; }
    void SetCreator(AS_DrawingObjCreator* creator) { m_creator = creator; }
    bool HasFile() const { return m_hasFile; }

    void LockDrawing(bool locked) { m_locked = locked; }
    bool IsDrawingLocked() const { return m_locked; }

    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }
    const UT_Id& GetTemplateDrawingId() const { return m_templateDrawingId; }
    void SetTemplateId(const UT_Id& templateDrawingId, const UT_Id& templateId, const UT_Id& versionId);
    bool IsDrawingModifiedSinceCreated();

    // The content, read from its file on first use; null when there is none.
    GR_DrawingObj* GetDrawingObj();
    // The loaded content, without reading it.
    GR_DrawingObj* GetLoadedDrawingObj() const { return m_drawing; }
    // Takes `content`, which counts as changed.
    void SetDrawingObj(GR_DrawingObj* content);
    // Hands the loaded content over to the caller, leaving none.
    GR_DrawingObj* ReleaseDrawingObj();
    GR_DrawingObj* CreateDrawing();
    void DeleteDrawing();
    void ClearDrawingModifiedFlag();
    // Marks the content changed, so that the next save writes it under its
    // current name.
    void Rename();
    void Rename(const UT_String& suffix);

    // Whether the one warning for a missing drawing file may still be shown
    // in this run. Tests lower and raise it.
    static bool s_warnMissingFile;

private:
    void RecordModif();
    void StoreContentFile(CPersistentStore& store);

    UT_String m_nameSuffix;
    DopeSheetDrawingId m_drawingId = -1;
    bool m_hasFile = false;
    GR_DrawingObj* m_drawing = nullptr;
    AS_DrawingObjCreator* m_creator = nullptr;
    bool m_locked = false;
    bool m_modifiedSinceCreated = true;
    uint64_t m_modifAtLoad;
    UT_Id m_templateDrawingId;
    UT_Id m_templateId {0};
    UT_Id m_templateVersionId {0};
};
