#pragma once

#include "AS_DopeSheetId.h"
#include "UT_Command.h"

#include <cstdint>
#include <memory>

class CM_PaletteList;
class CPersistentObjBase;
class DB_MemFile;

// A command that keeps a serialised snapshot of one object, written through
// a self-contained persistence store with the palette list and scene as the
// colour context. Execute stays for the subclass to write.
class UT_StreamCommand : public UT_Command
{
public:
    UT_StreamCommand(AS_DopeSheetId scene, CM_PaletteList* list);
    UT_StreamCommand(const UT_StreamCommand&) = delete;
    UT_StreamCommand& operator=(const UT_StreamCommand&) = delete;
    ~UT_StreamCommand() override;

    // Replaces the snapshot by the object framed by its class id. When the
    // object fails to store, the error passes on and the snapshot keeps what
    // it held.
    void StreamIn(const CPersistentObjBase* object);
    // Reads the snapshot into an existing object; false (and a log line)
    // when reading fails with a storage error. Other exceptions pass on.
    bool StreamOut(CPersistentObjBase* object);
    // A new object of the class the snapshot holds, owned by the caller.
    // Storage errors pass on.
    CPersistentObjBase* StreamOut();

    // The snapshot's length in bytes + 24.
    uint32_t GetSize() override;

protected:
    CM_PaletteList* GetPaletteList() const { return m_paletteList; }
    AS_DopeSheetId GetSceneId() const { return m_scene; }

private:
    std::unique_ptr<DB_MemFile> m_snapshot;
    CM_PaletteList* m_paletteList;
    AS_DopeSheetId m_scene;
};
