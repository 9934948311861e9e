#pragma once

#include "TB_ItemId.h"

#include <QWidget>

class CAnimationSetObj;
class TB_ItemCol;

// The preview of the item chosen in the art library's item list.
// TODO(TemplateBrowserLib): a least preview that stays hidden; rendering,
// playing and its controls are not built.
class TB_PreviewCtrl : public QWidget
{
    Q_OBJECT

public:
    TB_PreviewCtrl(TB_ItemCol& collection, QWidget* parent);

    void SetAnimationSet(CAnimationSetObj* set) { m_set = set; }
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    TB_ItemCol& GetCollection() const { return m_collection; }

private:
    TB_ItemCol& m_collection;
    CAnimationSetObj* m_set = nullptr;
};
