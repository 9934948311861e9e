#pragma once

#include "AS_CellIterator.h"
#include "DC_Command.h"
#include "DopeSheetLevelId.h"
#include "PL_FilePath.h"

#include <memory>
#include <vector>

class DC_STLComponent;
class DT_ToolManager;

// Replaces the scene's visible bitmap levels by one new bitmap level holding
// an image, locked for scene planning; optionally with its column hidden
// (its inner edits then send no notices), kept out of the scene view, and as
// the background level that follows the scene's length. Its reverse is a
// DC_DelImportBkgImageCommand, whose reverse is a new import.
class DC_ImportBkgImageCommand : public DC_Command
{
public:
    // The tool manager and light table are not owned; both may be null.
    DC_ImportBkgImageCommand(CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene,
        const AS_CellIterator& iterator, PL_FileSpec file, DT_ToolManager* toolManager, DC_STLComponent* lightTable,
        bool hidden, bool autoExtend, bool hideInSceneView);

    // Null, with the scene as it was, when the earlier backgrounds cannot
    // be removed or the image cannot be inserted.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    PL_FileSpec m_file;
    AS_CellIterator m_target;
    AS_CellIterator m_saved;
    DopeSheetLevelId m_newLevel;
    DT_ToolManager* m_toolManager;
    DC_STLComponent* m_lightTable;
    bool m_hidden;
    bool m_autoExtend;
    bool m_toolManagerWasCurrent = false;
    bool m_hideInSceneView;
    std::vector<DopeSheetLevelId> m_savedBackgrounds;
};

// Takes a background import back: the new level goes, the earlier
// backgrounds come back. Copies share the group of inverses the import
// built; the last one to go frees it.
class DC_DelImportBkgImageCommand : public DC_Command
{
public:
    DC_DelImportBkgImageCommand(CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene,
        AS_CellIterator iterator, const std::vector<DopeSheetLevelId>& removedLevels, DopeSheetLevelId newLevel,
        std::shared_ptr<UT_Command> inverses, DopeSheetLevelId previousLevel, PL_FileSpec file,
        DT_ToolManager* toolManager, DC_STLComponent* lightTable, bool hidden, bool autoExtend, bool hideInSceneView);
    DC_DelImportBkgImageCommand(const DC_DelImportBkgImageCommand&) = default;

    // A new import of the same file.
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    PL_FileSpec m_file;
    AS_CellIterator m_iterator;
    AS_CellIterator m_working;
    std::vector<DopeSheetLevelId> m_removedLevels;
    DT_ToolManager* m_toolManager;
    DopeSheetLevelId m_newLevel;
    DC_STLComponent* m_lightTable;
    bool m_hidden;
    bool m_autoExtend;
    bool m_hideInSceneView;
    DopeSheetLevelId m_previousLevel;
    std::shared_ptr<UT_Command> m_inverses;
};
