/*
 * Imports a movie held in memory through an installable reader function and makes the import
 * undoable. FL_FlashImportCommand notes the live levels, runs FL_FlashImport, and takes the levels
 * that appeared as what the movie brought; the inverse removes them. SetReader must have installed
 * a reader before, or the import fails.
 */
#include "FL_FlashImport.h"

#include "CDopeSheetObj.h"
#include "DC_RemoveLevelCommand.h"

#include <algorithm>
#include <vector>

namespace {

FL_FlashImport::Reader& InstalledReader()
{
    // Local to the function, so it exists at the first call, however early SetReader is used.
    static FL_FlashImport::Reader reader;
    return reader;
}

std::vector<DopeSheetLevelId> LiveLevels(CDopeSheetObj& scene)
{
    std::vector<DopeSheetLevelId> ids;
    for (const auto& elem : scene.GetLevelList()) {
        if (!elem.m_removed && elem.m_level)
            ids.push_back(elem.m_level->GetLevelId());
    }
    return ids;
}

} // namespace

FL_FlashImport::FL_FlashImport(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress)
    : m_name(name)
    , m_scene(scene)
    , m_progress(progress)
{ }

bool FL_FlashImport::ImportFromBuffer(const unsigned char* bytes, uint32_t size)
{
    const Reader& reader = InstalledReader();
    if (!reader || !bytes || size == 0)
        return false;
    try {
        return reader(bytes, size, m_name, m_scene, m_progress);
    } catch (...) {
        // An exception from the reader counts as an ordinary failure, so Execute answers
        // NothingChanged.
        return false;
    }
}

void FL_FlashImport::SetReader(Reader reader)
{
    InstalledReader() = std::move(reader);
}

FL_FlashImportCommand::FL_FlashImportCommand(char* bytes, uint32_t size, const UT_String& name, CDopeSheetObj& scene,
    CAnimationSetObj* set, UT_Progress* progress)
    : m_bytes(bytes)
    , m_size(size)
    , m_name(name)
    , m_scene(scene)
    , m_animationSet(set)
    , m_progress(progress)
{ }

FL_FlashImportCommand::~FL_FlashImportCommand()
{
    delete[] m_bytes;
}

UT_Command* FL_FlashImportCommand::Execute()
{
    const std::vector<DopeSheetLevelId> before = LiveLevels(m_scene);
    FL_FlashImport import(m_name, m_scene, m_progress);
    if (!import.ImportFromBuffer(reinterpret_cast<const unsigned char*>(m_bytes), m_size))
        return NothingChanged();
    std::vector<DopeSheetLevelId> added;
    for (DopeSheetLevelId id : LiveLevels(m_scene)) {
        // Compares by id: levels 3 and 5 before, 3, 5 and 8 after, give 8 as added.
        if (std::find(before.begin(), before.end(), id) == before.end())
            added.push_back(id);
    }
    if (added.empty() || !m_animationSet)
        return nullptr;
    return new DC_RemoveLevelCommand(m_animationSet, true, AS_DopeSheetId(m_scene.GetId()), added);
}
