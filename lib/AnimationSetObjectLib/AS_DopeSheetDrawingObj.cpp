/*
 * Keeps one drawing of a level: its id, name suffix, lock and template origin, plus content that
 * is read from its file only when first asked for. The creator, which the object uses but does not
 * delete, supplies the base name and does the file work, so without one nothing can be loaded or
 * created. Content in memory is owned here and wins over the file; m_hasFile tells whether an
 * absent content may be fetched. Storing goes one of two ways: a stream carries the content
 * inline, while a project store writes it to its own file and records only m_hasFile.
 */
#include "AS_DopeSheetDrawingObj.h"

#include "AS_DrawingObjCreator.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_UtilitiesStream.h"
#include "GR_DrawingObj.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <memory>

namespace {

// Files of these versions carried one more text before the name.
constexpr int32_t kLastVersionWithOldName = 31;
// Drag and clipboard payloads of this family carry the template origin.
constexpr int32_t kTemplateIdsVersion = 10000;
// Both limits are exclusive in Load: version 10000 has no template fields, 10001 has the drawing
// and template ids and the modified flag, and 10002 has the version id as well.
constexpr int32_t kTemplateVersionIdVersion = 10001;

void ShowError(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kError, UT_String(), text, UT_String(), UT_String(), UT_String());
}

} // namespace

// Shared by all drawings, so the first missing file silences the warning for the rest.
bool AS_DopeSheetDrawingObj::s_warnMissingFile = true;

AS_DopeSheetDrawingObj::AS_DopeSheetDrawingObj()
    : m_modifAtLoad(GR_DrawingObjModif().GetValue())
{ }

AS_DopeSheetDrawingObj::AS_DopeSheetDrawingObj(AS_DopeSheetDrawingObj& other)
    : AS_DopeSheetDrawingObj()
{
    *this = other;
}

// Moves the content rather than copying it, hence the non-const source: `other` keeps its id,
// suffix and m_hasFile but no longer holds the drawing. The recorded modification value travels
// along, so the comparison in IsDrawingModifiedSinceCreated still holds for the moved content.
AS_DopeSheetDrawingObj& AS_DopeSheetDrawingObj::operator=(AS_DopeSheetDrawingObj& other)
{
    if (this == &other)
        return *this;
    delete m_drawing;
    m_nameSuffix = other.m_nameSuffix;
    m_drawingId = other.m_drawingId;
    m_hasFile = other.m_hasFile;
    m_drawing = other.m_drawing;
    other.m_drawing = nullptr;
    m_creator = other.m_creator;
    m_locked = other.m_locked;
    m_modifiedSinceCreated = other.m_modifiedSinceCreated;
    m_modifAtLoad = other.m_modifAtLoad;
    m_templateDrawingId = other.m_templateDrawingId;
    m_templateId = other.m_templateId;
    m_templateVersionId = other.m_templateVersionId;
    return *this;
}

AS_DopeSheetDrawingObj::~AS_DopeSheetDrawingObj()
{
    delete m_drawing;
}

void AS_DopeSheetDrawingObj::Init(DopeSheetDrawingId id, AS_DrawingObjCreator* creator)
{
    m_drawingId = id;
    m_creator = creator;
    m_locked = false;
    m_hasFile = false;
}

void AS_DopeSheetDrawingObj::SetNameSuffix(const UT_String& suffix)
{
    m_nameSuffix = suffix;
    // The file name changes with it, so the content must be written again.
    if (m_drawing)
        m_drawing->UpdateModificationFlags();
    // Told after the suffix is stored, so GetName already gives the new name inside the call.
    if (m_creator)
        m_creator->NameSuffixChanged(*this);
}

UT_String AS_DopeSheetDrawingObj::GetName() const
{
    return BuildDisplayName(m_creator ? m_creator->GetDrawingBaseName() : UT_String(), m_nameSuffix);
}

// Base "A" and suffix "1" give "A-1"; a drawing without a creator has an empty base and gives
// "-1".
UT_String AS_DopeSheetDrawingObj::BuildDisplayName(const UT_String& base, const UT_String& suffix)
{
    return base + u"-" + suffix;
}

void AS_DopeSheetDrawingObj::SetTemplateId(
    const UT_Id& templateDrawingId, const UT_Id& templateId, const UT_Id& versionId)
{
    m_templateDrawingId = templateDrawingId;
    m_templateId = templateId;
    m_templateVersionId = versionId;
    // A template id of 0 leaves the flag as it was.
    if (templateId != UT_Id(0))
        m_modifiedSinceCreated = false;
}

// The answer sticks: once the content's modification value differs from the recorded one, the flag
// stays set even after the content is gone, until SetTemplateId, an assignment or Load replaces
// it.
bool AS_DopeSheetDrawingObj::IsDrawingModifiedSinceCreated()
{
    if (!m_modifiedSinceCreated && m_drawing && m_drawing->GetModif().GetValue() != m_modifAtLoad)
        m_modifiedSinceCreated = true;
    return m_modifiedSinceCreated;
}

void AS_DopeSheetDrawingObj::RecordModif()
{
    if (m_drawing)
        m_modifAtLoad = m_drawing->GetModif().GetValue();
}

// Returns the content, reading it from its file on first use; the object keeps ownership. Null
// means there is none or it could not be read. A missing file or a DB_Exception clears m_hasFile,
// so later calls return null at once instead of trying again.
GR_DrawingObj* AS_DopeSheetDrawingObj::GetDrawingObj()
{
    if (m_drawing)
        return m_drawing;
    if (!m_hasFile || !m_creator)
        return nullptr;
    const UT_String name = GetName();
    if (!m_creator->FileExists(name)) {
        // One warning per run: a project with many missing files would
        // otherwise bury the user in identical messages.
        if (s_warnMissingFile) {
            s_warnMissingFile = false;
            ShowError(UT_FormatMessage(UT_LoadString(UT_String(u"IDS_AS_SUPPRESS_MSG"), "AS_Strings"), name));
        }
        m_hasFile = false;
        return nullptr;
    }
    // Held here until the load succeeds, so a load that throws frees the half-read content and
    // m_drawing stays null.
    std::unique_ptr<GR_DrawingObj> content(m_creator->Create());
    if (!content)
        return nullptr;
    try {
        m_creator->Load(content.get(), name);
    } catch (const DB_Exception& e) {
        m_hasFile = false;
        ShowError(e.GetMessage());
        return nullptr;
    }
    m_drawing = content.release();
    // Content just read matches its file; left marked as modified, it would be saved again by the
    // next store.
    m_drawing->SetDrawingModified(false);
    RecordModif();
    return m_drawing;
}

// Takes ownership of `content`, which may be null or the drawing already held. It is marked as
// modified so that the next project store writes it, and only that sets m_hasFile again.
void AS_DopeSheetDrawingObj::SetDrawingObj(GR_DrawingObj* content)
{
    if (content != m_drawing)
        delete m_drawing;
    m_drawing = content;
    m_hasFile = false;
    if (m_drawing) {
        m_drawing->SetDrawingModified(true);
        RecordModif();
    }
}

// The caller owns the result. With m_hasFile cleared, GetDrawingObj does not bring the content
// back from the file.
GR_DrawingObj* AS_DopeSheetDrawingObj::ReleaseDrawingObj()
{
    GR_DrawingObj* content = m_drawing;
    m_drawing = nullptr;
    m_hasFile = false;
    return content;
}

GR_DrawingObj* AS_DopeSheetDrawingObj::CreateDrawing()
{
    if (!m_creator)
        return nullptr;
    GR_DrawingObj* content = m_creator->Create();
    if (content != m_drawing)
        delete m_drawing;
    m_drawing = content;
    RecordModif();
    return m_drawing;
}

void AS_DopeSheetDrawingObj::DeleteDrawing()
{
    // Called for its side effect: the comparison needs the content, so a change must be noted
    // before the content is deleted.
    IsDrawingModifiedSinceCreated();
    delete m_drawing;
    m_drawing = nullptr;
    m_hasFile = false;
}

void AS_DopeSheetDrawingObj::ClearDrawingModifiedFlag()
{
    if (m_drawing)
        m_drawing->SetDrawingModified(false);
}

// Loads the content if need be and marks it, so that the next store takes the save branch and
// writes it under the name then in force.
void AS_DopeSheetDrawingObj::Rename()
{
    if (GR_DrawingObj* content = GetDrawingObj())
        content->SetDrawingModified(true);
}

void AS_DopeSheetDrawingObj::Rename(const UT_String& suffix)
{
    // The content must be loaded before the suffix changes, because GetDrawingObj builds the file
    // name from the current suffix and would look for the new name.
    Rename();
    SetNameSuffix(suffix);
}

void AS_DopeSheetDrawingObj::Store(CPersistentStore& store)
{
    store << m_nameSuffix << m_drawingId << m_locked;
    if (store.IsStream1File()) {
        // Shared objects inside the content are numbered afresh.
        CPersistentStore nested(store);
        GR_DrawingObj* content = GetDrawingObj();
        // A presence flag comes first, so that Load knows whether an object follows.
        nested << (content != nullptr);
        if (content)
            nested.StoreObject(content);
        return;
    }
    // Must come before m_hasFile is written, since saving can turn it on.
    StoreContentFile(store);
    store << m_hasFile;
}

void AS_DopeSheetDrawingObj::StoreContentFile(CPersistentStore& store)
{
    // Content read here only to be written again goes after the store.
    std::unique_ptr<GR_DrawingObj> loadedHere;
    if (store.m_rewriteAll && !m_drawing) {
        if (GetDrawingObj())
            loadedHere.reset(m_drawing);
    }
    if (store.m_rewriteAll && m_drawing)
        m_drawing->SetDrawingModified(true);
    // Runs on every way out, exceptions included. Declared after loadedHere, it is destroyed
    // first, so m_drawing is cleared before the content it points to is deleted.
    struct Unload
    {
        AS_DopeSheetDrawingObj& self;
        std::unique_ptr<GR_DrawingObj>& content;
        ~Unload()
        {
            if (content) {
                self.m_drawing = nullptr;
                content.reset();
            }
        }
    } unload {*this, loadedHere};

    if (!m_creator)
        return;
    const UT_String name = GetName();
    try {
        if (m_drawing && m_drawing->IsDrawingModified())
            m_creator->Save(m_drawing, name, AS_DopeSheetId(store.GetDopeSheetId()));
        else
            m_creator->UpdateCachePath(m_drawing, name, false);
    } catch (const DB_Exception& e) {
        // Writing has-file false would lose the drawing silently at the next
        // open: the whole save fails instead, and the user hears why.
        CDatabaseManager::GetErrorLog()->AddErrorMessage(e);
        throw;
    } catch (const std::exception& e) {
        // Other exceptions are turned into a DB_Exception that names the drawing, so they reach
        // the log and the caller in the same form.
        DB_Exception error(name + u": " + UT_String(e.what()));
        CDatabaseManager::GetErrorLog()->AddErrorMessage(error);
        throw error;
    }
    // Only content that exists has a file; a drawing never given content
    // keeps what it had.
    if (m_drawing)
        m_hasFile = true;
}

// Reads everything into locals and assigns the members only at the end, so a read that throws
// leaves the drawing as it was.
void AS_DopeSheetDrawingObj::Load(CPersistentStore& store)
{
    const int32_t version = store.GetFileVersion();
    UT_String suffix;
    DopeSheetDrawingId id = -1;
    bool locked = false;
    if (version <= kLastVersionWithOldName) {
        UT_String discarded;
        store >> discarded;
    }
    store >> suffix >> id >> locked;
    // Start from the present values, which therefore survive when the version carries no template
    // fields.
    UT_Id templateDrawingId = m_templateDrawingId;
    UT_Id templateId = m_templateId;
    UT_Id templateVersionId = m_templateVersionId;
    bool modifiedSinceCreated = m_modifiedSinceCreated;
    if (version > kTemplateIdsVersion) {
        store >> templateDrawingId >> templateId;
        if (version > kTemplateVersionIdVersion)
            store >> templateVersionId;
        store >> modifiedSinceCreated;
    }
    std::unique_ptr<GR_DrawingObj> content;
    bool hasFile = false;
    if (store.IsStream1File()) {
        CPersistentStore nested(store);
        bool present = false;
        nested >> present;
        if (present) {
            std::unique_ptr<CPersistentObjBase> object(nested.LoadDynamic());
            if (auto* drawing = dynamic_cast<GR_DrawingObj*>(object.get())) {
                // Ownership passes over only once the cast has succeeded; an object of another
                // class is deleted by `object` and the drawing ends up without content.
                object.release();
                content.reset(drawing);
            }
        }
    } else {
        store >> hasFile;
    }

    m_nameSuffix = suffix;
    m_drawingId = id;
    m_locked = locked;
    m_templateDrawingId = templateDrawingId;
    m_templateId = templateId;
    m_templateVersionId = templateVersionId;
    m_modifiedSinceCreated = modifiedSinceCreated;
    m_hasFile = hasFile;
    delete m_drawing;
    m_drawing = content.release();
    if (m_drawing) {
        // Pasted content has no file yet: the next project save writes it.
        m_drawing->SetDrawingModified(true);
        RecordModif();
    }
}

// By default a changed suffix needs no action from the creator.
void AS_DrawingObjCreator::NameSuffixChanged(const AS_DopeSheetDrawingObj&) { }
