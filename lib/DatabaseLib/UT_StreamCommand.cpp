#include "UT_StreamCommand.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"

#include <QtGlobal>

namespace {

constexpr uint32_t kSizeOverhead = 24;

// Every read starts at the snapshot's beginning and leaves it rewound, also
// when it fails.
class RewindGuard
{
public:
    explicit RewindGuard(DB_MemFile& snapshot)
        : m_snapshot(snapshot)
    {
        m_snapshot.Reset();
    }
    ~RewindGuard() { m_snapshot.Reset(); }
    RewindGuard(const RewindGuard&) = delete;
    RewindGuard& operator=(const RewindGuard&) = delete;

private:
    DB_MemFile& m_snapshot;
};

} // namespace

UT_StreamCommand::UT_StreamCommand(AS_DopeSheetId scene, CM_PaletteList* list)
    : m_snapshot(std::make_unique<DB_MemFile>())
    , m_paletteList(list)
    , m_scene(scene)
{ }

UT_StreamCommand::~UT_StreamCommand() = default;

void UT_StreamCommand::StreamIn(const CPersistentObjBase* object)
{
    // A memory stream only appends, so a new snapshot starts in a new stream.
    auto snapshot = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(snapshot.get(), true);
        store.SetColorContext(m_paletteList, m_scene);
        store.StoreObject(object);
    }
    snapshot->Reset();
    m_snapshot = std::move(snapshot);
}

bool UT_StreamCommand::StreamOut(CPersistentObjBase* object)
{
    RewindGuard rewind(*m_snapshot);
    try {
        CPersistentStore store(m_snapshot.get(), true);
        store.SetColorContext(m_paletteList, m_scene);
        store.LoadObject(object);
    } catch (const DB_Exception& e) {
        // Callers only learn "not read"; the reason goes to the log.
        qWarning("UT_StreamCommand: cannot read the snapshot: %s", e.GetMessage().utf8().c_str());
        return false;
    }
    return true;
}

CPersistentObjBase* UT_StreamCommand::StreamOut()
{
    RewindGuard rewind(*m_snapshot);
    CPersistentStore store(m_snapshot.get(), true);
    store.SetColorContext(m_paletteList, m_scene);
    return store.LoadDynamic();
}

uint32_t UT_StreamCommand::GetSize()
{
    const uint32_t length = m_snapshot->GetLength();
    return length > UINT32_MAX - kSizeOverhead ? UINT32_MAX : length + kSizeOverhead;
}
