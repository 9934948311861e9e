#pragma once

#include "AS_DopeSheetId.h"
#include "CPersistentObjBase.h"
#include "UT_Id.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetRenderData;
class CDopeSheetObj;
class CGraphicOps;
class CM_PaletteList;
class DD_DragObject;
class GR_BezierPath2d;
class MMX_SoundBuffer;
class SP_Cube;
class TB_TemplateNode;

// A link from the project to another animation: a template of the art
// library, identified by the template's id, loaded into a private scene
// with its own palettes on first use. Shared by every sequence that shows
// the same template.
class AS_MediaObj : public CPersistentObjBase, public UT_ShareBase
{
public:
    // How deep loading a template may load the templates it links to; a
    // template that links to itself, directly or in a cycle, is not loaded
    // again while it is loading.
    static constexpr int kMaxLoadNesting = 16;

    // Empty, for loading.
    AS_MediaObj();
    // Linked to the template; the id is the template's.
    AS_MediaObj(const TB_TemplateNode& node, AS_DopeSheetId sceneId);
    // Shows a scene that is already there (not owned); `scene` null stands
    // for an animation that cannot be loaded. Such an object has no
    // template id.
    explicit AS_MediaObj(CDopeSheetObj* scene, CM_PaletteList* palettes = nullptr);
    // Copies the template, the ids and the name only: unloaded, not edited.
    AS_MediaObj(const AS_MediaObj& other);
    AS_MediaObj& operator=(const AS_MediaObj&) = delete;
    ~AS_MediaObj() override;

    const UT_Id& GetGuid() const { return m_id; }
    void SetGuid(const UT_Id& id);
    // Whether the object names a template (not a given scene).
    bool HasTemplateId() const { return m_hasTemplateId; }
    AS_DopeSheetId GetDopeSheetId() const { return m_sceneId; }
    void SetDopeSheetId(const AS_DopeSheetId& id) { m_sceneId = id; }
    TB_TemplateNode* GetTemplateNode() const { return m_node; }
    void SetTemplateNode(TB_TemplateNode* node) { m_node = node; }
    bool IsEdited() const { return m_edited; }
    bool IsLoaded() const { return m_scene != nullptr; }
    // The linked animation's scene when loaded; null otherwise (it does not
    // load).
    CDopeSheetObj* GetDopeSheet() const { return m_scene; }
    bool HasLoadFailed() const { return m_loadFailed; }

    // The template's name when linked (refreshed from the node), else the
    // stored name.
    const UT_String& GetName() const;
    void GetFullPath(UT_String& path) const;
    void GetCompatibilityURL(UT_String& path, bool& compatibility) const;

    // Loads on first use; whether a scene is present afterwards.
    bool Load() const;
    // Loads on first use; null without palettes.
    CM_PaletteList* GetPaletteList() const;
    // Loads on first use; false without a scene, else binds the iterator to
    // the scene and its scene-planning composition order.
    bool GetCellIterator(AS_CellIterator& cursor) const;
    // The length in frames, computed once: 0 when it cannot be loaded, else
    // one more than the last frame of its top-level levels (2 without any).
    int32_t GetLength() const;
    // Draws frame `frame` of the linked animation.
    void Draw(CGraphicOps& ops, int frame) const;
    // Grows `cube` by the drawings of frame `frame` in front of the camera,
    // projected onto the plane z = 0.
    void GetBoundingCube(int frame, SP_Cube& cube) const;
    // Appends the buffers of the linked animation's top-level sound levels
    // (only of streamed ones with `onlyStreamed`); nothing when it cannot be
    // loaded.
    void GetSoundBuffers(std::vector<MMX_SoundBuffer*>& buffers, bool onlyStreamed) const;
    // Whether the path (in the link's coordinates) touches a drawing of
    // frame `frame` in front of the camera.
    bool IsIntersecting(int frame, const GR_BezierPath2d& path) const;
    // A drag of every level of the linked animation (hidden ones too) over
    // all its frames, carrying every drawing, not only the exposed ones;
    // empty when it cannot be loaded.
    std::unique_ptr<DD_DragObject> GetDragObject() const;

    void Edit();
    void ClearDopeSheet();
    void NotifyNodeDeleted();
    void NotifyNodeRenamed();

    void Store(CPersistentStore& store) const override;
    void Load(CPersistentStore& store) override;

private:
    // The frame composed as the scene that links this animation sees it:
    // projected onto the linking camera's plane, what lies at or behind it
    // dropped. False when the animation cannot be loaded.
    bool ComposeFlattened(int frame, AS_DopeSheetRenderData& data) const;
    void LoadFirstTime() const;
    void LoadMedia() const;
    void DeleteScene() const;

    AS_DopeSheetId m_sceneId;
    UT_Id m_id;
    mutable UT_String m_name;
    TB_TemplateNode* m_node = nullptr;
    mutable CDopeSheetObj* m_scene = nullptr;
    mutable CM_PaletteList* m_palettes = nullptr;
    mutable int32_t m_length = -1;
    mutable bool m_loadFailed = false;
    mutable bool m_loading = false;
    bool m_edited = false;
    bool m_compatibility = false;
    bool m_hasTemplateId = false;
    // A given scene (and its palettes) is not owned.
    mutable bool m_ownsScene = true;
};
