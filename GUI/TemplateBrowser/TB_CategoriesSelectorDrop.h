#pragma once

#include "DD_DropReceiver.h"
#include "UT_Id.h"

#include <QPixmap>

class TB_CategoriesSelector;
class TB_CategoriesSelectorItem;

// The drops a carousel button takes: a template of its own catalogue
// dragged over it shows as the catalogue's cover, and dropped becomes it.
class TB_CategoriesSelectorDrop : public DD_DropReceiver
{
public:
    TB_CategoriesSelectorDrop(TB_CategoriesSelectorItem& button, TB_CategoriesSelector& selector);

    // A copy when the dragged template can be this catalogue's cover.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    // The cover as it was.
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& drag) override;

private:
    TB_CategoriesSelectorItem& m_button;
    TB_CategoriesSelector& m_selector;
    bool m_accepted = false;
    UT_Id m_draggedId;
    QPixmap m_savedPixmap;
    bool m_savedCustom = false;
};
