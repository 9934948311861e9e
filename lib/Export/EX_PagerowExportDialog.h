#pragma once

#include "EX_ExportDialogInterface.h"

#include <vector>

class CAnimationSetObj;
class EX_ExporterBase;
class QWidget;

// The strip-page export dialog.
// TODO(Export): the dialog itself; until it exists, running it tells the
// user that exporting is not built yet and exports nothing.
class EX_PagerowExportDialog : public EX_ExportDialogInterface
{
public:
    // The exporters, the animation set and the parent are not owned.
    EX_PagerowExportDialog(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* set, QWidget* parent);

    int Exec() override;

private:
    std::vector<EX_ExporterBase*> m_exporters;
    CAnimationSetObj* m_set;
    QWidget* m_parent;
};
