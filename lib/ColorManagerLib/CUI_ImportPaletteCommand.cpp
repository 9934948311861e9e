/*
 * Reads all palettes of a file first, then inserts them one by one and gathers the ids of those
 * the list accepted. These ids drive both the observer notice and the returned undo group.
 */
#include "CUI_ImportPaletteCommand.h"

#include "CM_Palette.h"
#include "CM_PaletteFileReader.h"
#include "CM_PaletteList.h"
#include "CUI_PaletteCommands.h"
#include "UT_ComplexCommand.h"

#include <memory>
#include <vector>

CUI_ImportPaletteCommand::CUI_ImportPaletteCommand(
    CM_PaletteList* list, const CM_ColorId_t& paletteId, const AS_DopeSheetId& scene, const PL_FileSpec& file)
    : CUI_BaseCommand(list, paletteId, scene)
    , m_file(file)
{ }

CUI_ImportPaletteCommand::~CUI_ImportPaletteCommand() = default;

void CUI_ImportPaletteCommand::RestoreContext()
{
    RestoreScene();
}

UT_Command* CUI_ImportPaletteCommand::Execute()
{
    if (!m_list)
        return nullptr;
    std::vector<std::unique_ptr<CM_Palette>> palettes;
    CM_PaletteFileReader(m_file).GetPaletteList(palettes);
    std::vector<CM_ColorId_t> inserted;
    for (std::unique_ptr<CM_Palette>& palette : palettes) {
        palette->SetName(m_list->GetUniqueName(palette->GetName()));
        const CM_ColorId_t id = palette->GetPaletteId();
        // The count grows with each insertion, so a list of three takes the new palettes at 3, 4
        // and so on, in file order. The list owns a palette only once Insert succeeds; a refused
        // one is deleted with the vector.
        if (m_list->Insert(palette.get(), static_cast<int>(m_list->GetPaletteCount()))) {
            palette.release();
            inserted.push_back(id);
        }
    }
    if (inserted.empty())
        return nullptr;
    // One notice serves the whole import and names only the last palette inserted.
    CM_PaletteListData notice(CM_PaletteListData::kPaletteAdded, inserted.back());
    m_list->UpdateAllObserver(nullptr, notice);
    auto reverse = std::make_unique<UT_ComplexCommand>();
    for (const CM_ColorId_t& id : inserted)
        reverse->AddCommand(new CUI_RemovePaletteCommand(m_list, id, false, m_context));
    return reverse.release();
}
