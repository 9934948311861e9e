/*
 * Previews a dragged template as a carousel button's cover and makes it permanent on a drop. The
 * first enter or move stores the drag's id and the selector's answer. Later moves, DragLeave and
 * DropObject work from those two values, so a drop relies on an enter before it.
 */
#include "TB_CategoriesSelectorDrop.h"

#include "DD_Component.h"
#include "DD_DragFileDescriptor.h"
#include "DD_DragMessage.h"
#include "TB_CategoriesSelector.h"

TB_CategoriesSelectorDrop::TB_CategoriesSelectorDrop(TB_CategoriesSelectorItem& button, TB_CategoriesSelector& selector)
    : m_button(button)
    , m_selector(selector)
{
    AddSupportedObject(*DD_DragTemplateFileDescriptor::s_pObjectType);
    ConnectTo(DD_QtComponent(&button));
}

DD_DropMode TB_CategoriesSelectorDrop::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    // DragOver also comes here, so the cover is rebuilt only when the id changes; DragLeave resets
    // the id, which lets the same template preview again on its return.
    if (message.m_dragId != m_draggedId) {
        m_draggedId = message.m_dragId;
        m_savedPixmap = m_button.GetPixmap();
        m_savedCustom = m_button.HasCustomPixmap();
        m_accepted = m_selector.UpdateThumbnailWith(&m_button, m_draggedId);
    }
    DD_DropMode mode;
    mode.m_copy = m_accepted;
    mode.m_move = false;
    return mode;
}

DD_DropMode TB_CategoriesSelectorDrop::DragOver(
    const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    return DragEnter(message, descriptor);
}

void TB_CategoriesSelectorDrop::DragLeave()
{
    m_draggedId = UT_Id();
    if (!m_accepted)
        return;
    m_accepted = false;
    m_button.ResetThumbnail();
    m_selector.UpdateThumbnailof(&m_button);
}

bool TB_CategoriesSelectorDrop::DropObject(const DD_DropMode&, DD_DragObject&)
{
    m_selector.ResetThumbnailWith(&m_button, m_draggedId);
    m_accepted = false;
    return true;
}
