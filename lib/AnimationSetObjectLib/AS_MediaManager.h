#pragma once

#include "AS_DopeSheetId.h"
#include "OB_Observable.h"
#include "UT_Id.h"
#include "UT_SharedPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_MediaObj;
class AS_NodeMap;
class CPersistentStore;
class TB_Node;
class TB_TemplateNode;

// What happened to the project's media objects.
struct AS_MediaManagerUpdateData
{
    enum Operation
    {
        kMediaAdded = 0,
        // Removed by the clean-up: nobody used it any more.
        kMediaRemoved = 1,
        // Its template was removed from the library.
        kTemplateRemoved = 2,
    };
    int32_t m_operation = kMediaAdded;
    AS_MediaObj* m_media = nullptr;
};

class AS_MediaManagerObserverInterface
{
public:
    virtual ~AS_MediaManagerObserverInterface() = default;
    virtual void OnUpdateMediaManager(const AS_MediaManagerUpdateData& data) = 0;
};

// The function objects the manager searches its list with.
namespace AS_MediaManagerObjectFunc {

// True for the media object with the id.
struct IsMediaEqual
{
    UT_Id m_id;
    bool operator()(const UT_SharedPtr<AS_MediaObj>& media) const;
};

// Gives the template node to the media object with the node's id.
struct AS_UpdateNodePointer
{
    TB_TemplateNode* m_node;
    void operator()(const UT_SharedPtr<AS_MediaObj>& media) const;
};

} // namespace AS_MediaManagerObjectFunc

// The project's list of linked animations, in order of addition, with the
// index of the art library's nodes they refer to. Media objects without a
// scene id get ids counting down from the largest 32-bit value.
class AS_MediaManager : public OB_Observable<AS_MediaManagerObserverInterface, AS_MediaManagerUpdateData,
                            &AS_MediaManagerObserverInterface::OnUpdateMediaManager>
{
public:
    using MediaList = std::vector<UT_SharedPtr<AS_MediaObj>>;

    static constexpr int32_t kFirstSceneId = INT32_MAX;

    AS_MediaManager();
    AS_MediaManager(const AS_MediaManager&) = delete;
    AS_MediaManager& operator=(const AS_MediaManager&) = delete;
    ~AS_MediaManager() override;

    // The manager of the current animation set; null while none is open.
    static AS_MediaManager* GetInstance();

    MediaList::const_iterator Begin() const { return m_media.begin(); }
    MediaList::const_iterator End() const { return m_media.end(); }
    std::size_t GetCount() const { return m_media.size(); }

    AS_MediaObj* Find(const UT_Id& id) const;
    // The first media object whose private scene has the id; null when none.
    AS_MediaObj* Find(const AS_DopeSheetId& id) const;
    // Appends the object and tells the observers.
    void Add(AS_MediaObj* media);
    AS_MediaObj* FindOrAddTemplate(const TB_TemplateNode& node);
    // The known object with the same id, else a copy of `media` linked to
    // the library's template for its id.
    AS_MediaObj* FindOrAddMedia(const AS_MediaObj& media);
    // Not added.
    AS_MediaObj* CreateMediaObjPtr(TB_TemplateNode& node, int sceneId);

    // Drops `media` when only the list holds it and it is not edited.
    void ReleaseMediaObj(AS_MediaObj* media);
    // Drops every object that only the list holds and that is not edited.
    void Cleanup();
    // Drops the object at `position` as above; the position after it.
    MediaList::iterator CheckDeleteMediaObj(MediaList::iterator position);

    TB_TemplateNode* FindTemplateNode(const UT_Id& id) const;
    bool InsertTemplateNode(TB_Node* node);
    TB_Node* RemoveTemplateNode(const UT_Id& id);

    // Gives a loaded object a scene id and its template again; with
    // `compatibility` (files naming templates by path) it first looks the
    // template up by its stored path.
    void FixMediaNodePtr(bool compatibility, AS_MediaObj* media);
    void RecoverLostMedia(bool compatibility, AS_MediaObj* media);

    // The clean-up, then an unsigned 32-bit count and the media objects,
    // each shared within the store. Loading adds nothing when the record is
    // malformed.
    void Store(CPersistentStore& store);
    void Load(CPersistentStore& store);
    void AfterStoreCompleted() { }

private:
    MediaList m_media;
    int32_t m_nextSceneId = kFirstSceneId;
    std::unique_ptr<AS_NodeMap> m_nodes;
};

// A shared media object within the store: written once, then referred to.
CPersistentStore& operator<<(CPersistentStore& store, const std::vector<UT_SharedPtr<AS_MediaObj>>& media);
CPersistentStore& operator>>(CPersistentStore& store, std::vector<UT_SharedPtr<AS_MediaObj>>& media);
