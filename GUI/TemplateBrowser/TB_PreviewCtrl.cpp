/*
 * Constructs a preview widget that borrows the item collection it is given.
 */
#include "TB_PreviewCtrl.h"

#include "TB_ItemCol.h"

TB_PreviewCtrl::TB_PreviewCtrl(TB_ItemCol& collection, QWidget* parent)
    : QWidget(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("TB_PreviewCtrl"));
}
