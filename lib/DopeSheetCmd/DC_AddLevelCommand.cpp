/*
 * Saves levels in a memory stream at construction and rebuilds them from it when run. The stream
 * holds one tagged record per id, in list order, then the composition order, and Execute must read
 * it in exactly that sequence. Levels stored whole join the scene at once; clones stored without
 * their common data wait until every record is read and are then attached to a brother. The
 * reverse is a removal of the same ids.
 */
#include "DC_AddLevelCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_ClonableLevel.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_StoreColorContext.h"

#include <QtGlobal>

DC_AddLevelCommand::DC_AddLevelCommand(
    CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene, const std::vector<DopeSheetLevelId>& ids)
    : DC_Command(set, notify, scene)
    , m_scene(scene)
    , m_ids(ids)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    // Without a set or scene the snapshot stays empty, and Execute takes a length of 0 as nothing
    // to do.
    CDopeSheetObj* owner = set ? set->GetDopeSheet(scene) : nullptr;
    if (!owner)
        return;
    CPersistentStore store(m_snapshot.get(), true);
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        AS_DopeSheetLevelObj* level = owner->GetLevelPtr(*it);
        auto* clonable = dynamic_cast<AS_ClonableLevel*>(level);
        // A clone whose data outlives the listed levels through a brother
        // that stays keeps only its own part; the brother gives the rest back.
        const AS_DopeSheetLevelObj* brother = clonable ? owner->FindCloneBrotherLevel(*it, it, m_ids.cend()) : nullptr;
        if (!level) {
            // An id without a level still gets a tag, so that Execute, which reads one tag per id,
            // stays in step with the stream.
            store << uint16_t(kMissing);
        } else if (brother) {
            // Take ids 3 and 5 that are clones of each other and have no further brother. Level 3
            // is stored whole, since its only brother comes later in the list; level 5 is stored
            // without common data and names 3 as its brother.
            store << uint16_t(kWithoutCommon);
            CTypeInfoRepository::MarkInstance(store, clonable);
            clonable->StoreWithoutCommon(store);
            store << brother->GetLevelId();
        } else {
            store << uint16_t(kWhole);
            DC_StoreColorContext context(store, *owner);
            store.StoreObject(level);
        }
    }
    owner->GetSPCompositionOrder()->Store(store);
    m_snapshot->Reset();
}

UT_Command* DC_AddLevelCommand::Execute()
{
    DC_WaitCursor wait;
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetDopeSheet(m_scene) : nullptr;
    if (!scene || m_snapshot->GetLength() == 0)
        return NothingChanged();

    struct Pending
    {
        std::unique_ptr<AS_ClonableLevel> level;
        DopeSheetLevelId brother;
    };
    std::vector<Pending> pending;
    std::vector<AS_CommonLevelId> commonIds;
    CPersistentStore store(m_snapshot.get(), true);
    for (size_t i = 0; i < m_ids.size(); ++i) {
        uint16_t tag = kMissing;
        store >> tag;
        if (tag == kWithoutCommon) {
            // The stored type mark only names the class. It is used to create an empty object,
            // which LoadWithoutCommon then fills with the clone's own part.
            CPersistentTypeBase* type = CTypeInfoRepository::GetPersistentType(store);
            Q_ASSERT(type);
            std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
            auto* clonable = dynamic_cast<AS_ClonableLevel*>(object.get());
            Q_ASSERT(clonable);
            // Both pointers name the same object, so the first owner must let go before the entry
            // takes over; otherwise it would be deleted twice.
            object.release();
            Pending entry {std::unique_ptr<AS_ClonableLevel>(clonable), {}};
            entry.level->LoadWithoutCommon(store);
            store >> entry.brother;
            pending.push_back(std::move(entry));
        } else if (tag == kWhole) {
            // Declared outside the inner block because the object must outlive the colour context,
            // which covers only the load, just as it covers only the store in the constructor.
            std::unique_ptr<CPersistentObjBase> object;
            {
                DC_StoreColorContext context(store, *scene);
                object.reset(store.LoadDynamic());
            }
            auto* level = dynamic_cast<AS_DopeSheetLevelObj*>(object.get());
            Q_ASSERT(level);
            object.release();
            // Only levels stored whole bring common data with them, so only their common ids go
            // into the notice. The id is read before the scene takes the level over.
            commonIds.push_back(level->GetCommonLevelId());
            scene->AddLevel(level);
        }
    }
    // A kept clone's brother is either outside the list or earlier in it
    // (the snapshot kept whole every level whose brothers all went later in
    // the list), so re-attaching in list order always finds it.
    for (Pending& entry : pending) {
        auto* brother = dynamic_cast<AS_ClonableLevel*>(scene->GetLevelPtr(entry.brother));
        Q_ASSERT(brother);
        if (!brother) {
            qWarning("DC_AddLevelCommand: the brother of a re-added clone is missing; the clone is dropped");
            continue;
        }
        // The clone was loaded without its common part, so it gets its brother before the scene
        // receives it.
        entry.level->SetCloneBrother(brother);
        scene->AddLevel(entry.level.release());
    }
    // The stream now stands just past the last level record, where the constructor wrote the
    // composition order. Reading it any earlier would take level data for the order.
    scene->GetSPCompositionOrder()->Update(store);
    m_snapshot->Reset();

    if (m_notify) {
        AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        if (global.GetCompositionOrder() && !m_ids.empty()) {
            const AS_COVisIdx column
                = global.GetCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::kColumnGroup, m_ids.front());
            // A negative index means the first level has no column in this order, and the
            // selection then stays as it was.
            if (column.GetIndex() >= 0) {
                global.SetSelection(0, column, 0, column);
                global.SetCurrentPos(0, column);
            }
        }
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelsAdded, scene, m_ids, commonIds);
    }
    return new DC_RemoveLevelCommand(m_animationSet, m_notify, m_scene, m_ids);
}

uint32_t DC_AddLevelCommand::GetSize()
{
    return m_snapshot->GetLength() + 44;
}
