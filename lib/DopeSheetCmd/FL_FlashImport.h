#pragma once

#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <functional>

class CAnimationSetObj;
class CDopeSheetObj;
class UT_Progress;

// The import of an SWF movie held in memory into a scene, without undo.
// TODO(FlashSrv): the SWF import is not built; until its library installs
// the reader (SetReader) every import fails and changes nothing.
class FL_FlashImport
{
public:
    // Reads the bytes into the scene's levels; whether it did. A reader that
    // fails must leave the scene as it was.
    using Reader = std::function<bool(
        const unsigned char* bytes, uint32_t size, const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress)>;

    FL_FlashImport(const UT_String& name, CDopeSheetObj& scene, UT_Progress* progress);
    // False on failure (also for no bytes and without a reader).
    bool ImportFromBuffer(const unsigned char* bytes, uint32_t size);

    // An empty reader uninstalls.
    static void SetReader(Reader reader);

private:
    UT_String m_name;
    CDopeSheetObj& m_scene;
    UT_Progress* m_progress;
};

// The same as an undoable command: its reverse removes the levels the movie
// brought. Takes the bytes over (array new).
class FL_FlashImportCommand : public UT_Command
{
public:
    FL_FlashImportCommand(char* bytes, uint32_t size, const UT_String& name, CDopeSheetObj& scene,
        CAnimationSetObj* set, UT_Progress* progress);
    FL_FlashImportCommand(const FL_FlashImportCommand&) = delete;
    FL_FlashImportCommand& operator=(const FL_FlashImportCommand&) = delete;
    ~FL_FlashImportCommand() override;

    // Null when nothing was imported.
    UT_Command* Execute() override;

private:
    char* m_bytes;
    uint32_t m_size;
    UT_String m_name;
    CDopeSheetObj& m_scene;
    CAnimationSetObj* m_animationSet;
    UT_Progress* m_progress;
};
