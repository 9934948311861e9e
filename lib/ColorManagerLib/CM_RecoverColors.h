#pragma once

#include "CM_BaseCommand.h"
#include "CM_ColorRecoveryInfo.h"
#include "CPersistentObjBase.h"
#include "UT_StreamCommand.h"

#include <memory>
#include <vector>

class CM_Palette;

// The undo and redo of a colour recovery. Mode true takes the recovered
// colours out of their palettes again (and removes palettes that become
// empty); mode false puts them, and those palettes, back. The records and
// palettes live only in the command's snapshot.
class CM_RecoverColors : public UT_StreamCommand, public CM_BaseCommand, public CPersistentObjBase
{
public:
    // For the class registry.
    CM_RecoverColors();
    // Snapshots the records (with their colours) and the palettes, which
    // stay the caller's; `palettes` may be null.
    CM_RecoverColors(const std::vector<CM_ColorRecoveryInfo>* records, const std::vector<CM_Palette*>* palettes,
        bool mode, CM_PaletteList* list, const AS_DopeSheetId& scene);
    ~CM_RecoverColors() override;

    // Returns the command of the opposite mode.
    UT_Command* Execute() override;
    void RestoreContext() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    bool GetMode() const { return m_mode; }

private:
    UT_Command* TakeOut();
    UT_Command* PutBack();

    bool m_mode = false;
    // Set while the constructor snapshots.
    const std::vector<CM_ColorRecoveryInfo>* m_records = nullptr;
    const std::vector<CM_Palette*>* m_palettes = nullptr;
    // Read back from the snapshot while executing.
    std::vector<CM_ColorRecoveryInfo> m_readRecords;
    std::vector<std::unique_ptr<CM_Palette>> m_readPalettes;
};

// Restores the value (in the command's scene's style) and the name a colour
// had when the command was made.
class CM_EditColorCommand : public UT_StreamCommand, public CM_BaseCommand
{
public:
    CM_EditColorCommand(CM_PaletteList* list, const CM_BaseColorObj& colour, const AS_DopeSheetId& scene);

    // Returns the command that restores the colour as it was before.
    UT_Command* Execute() override;
    void RestoreContext() override;
};
