#include "EX_PagerowExportDialog.h"

#include "EX_Export.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

EX_PagerowExportDialog::EX_PagerowExportDialog(
    const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* set, QWidget* parent)
    : m_exporters(exporters)
    , m_set(set)
    , m_parent(parent)
{ }

int EX_PagerowExportDialog::Exec()
{
    UT_InfoMessage(EX_Export::NotBuiltMessage());
    return 0;
}
