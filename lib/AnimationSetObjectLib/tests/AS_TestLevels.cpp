/*
 * Registers the test level, drawing and drawing data classes with the persistence layer under the
 * ids 9101 to 9103, and gives the drawing data its file operations without touching a disk. A
 * drawing streams just its one number. Loads and saves are counted, and both throw the storage
 * error for a name listed in m_failing.
 */
#include "AS_TestLevels.h"

#include "CPersistentType.h"
#include "DB_Exception.h"
#include "CPersistentStore.h"

template <> const uint16_t CPersistentType<AS_TestDrawing>::s_id = 9103;
static CPersistentType<AS_TestDrawing> s_testDrawingType("AS_TestDrawing");
template <> const uint16_t CPersistentType<AS_TestLevel>::s_id = 9101;
static CPersistentType<AS_TestLevel> s_testLevelType("AS_TestLevel");
template <> const uint16_t CPersistentType<AS_TestDrawingData>::s_id = 9102;
static CPersistentType<AS_TestDrawingData> s_testDrawingDataType("AS_TestDrawingData");

AS_TestLevel::AS_TestLevel()
    : AS_ClonableLevel(nullptr, -1, kVectorDrawingLevel)
{ }

AS_TestLevel::AS_TestLevel(AS_CommonLevel* common, DopeSheetLevelId id, AS_DopeSheetLevelType type)
    : AS_ClonableLevel(common, id, type)
{ }

GR_DrawingObj* AS_TestDrawingData::Create()
{
    return new AS_TestDrawing;
}

void AS_TestDrawingData::Load(GR_DrawingObj*, const UT_String& name)
{
    // Counted before the failure check, so a load that throws still raises m_loads; Save raises
    // its counts only after the check has passed.
    ++m_loads;
    if (m_failing.count(name.utf8()))
        throw DB_Exception("cannot read");
}

void AS_TestDrawingData::Save(GR_DrawingObj*, const UT_String& name, const AS_DopeSheetId&)
{
    if (m_failing.count(name.utf8()))
        throw DB_Exception("disk full");
    ++m_saves;
    ++m_files[name.utf8()];
}

bool AS_TestDrawingData::DeleteDrawingFiles(const UT_String& name)
{
    // The name is only recorded: m_files keeps its entry, so FileExists goes on answering true.
    m_deleted.insert(name.utf8());
    return true;
}

void AS_TestDrawing::Load(CPersistentStore& store)
{
    store >> m_value;
}

void AS_TestDrawing::Store(CPersistentStore& store) const
{
    store << m_value;
}
