/*
 * Packs each grid or list gesture into a DS_WebQuibGridUpdateData and hands it to Send. Notice
 * fills the code and the two plain integers; gestures that carry more set further fields on the
 * result before sending. A receiver must therefore read the code first, because the same field
 * means different things under different codes.
 */
#include "DS_WebQuibGridObservable.h"

namespace {

using Data = DS_WebQuibGridUpdateData;

Data Notice(int code, int a = 0, int b = 0)
{
    Data data;
    data.m_code = code;
    data.m_a = a;
    data.m_b = b;
    return data;
}

} // namespace

void DS_WebQuibGridObservable::WQGGridReOrder(int from, int to)
{
    Send(Notice(Data::kGridReOrder, from, to));
}

void DS_WebQuibGridObservable::WQGSelectionChange()
{
    Send(Notice(Data::kSelectionChange));
}

void DS_WebQuibGridObservable::WQGRenameCell(const UT_String& text, bool renameExposure)
{
    Data data = Notice(Data::kRenameCell);
    data.m_text = text;
    data.m_renameExposure = renameExposure;
    Send(data);
}

void DS_WebQuibGridObservable::WQGRefreshList()
{
    Send(Notice(Data::kRefreshList));
}

void DS_WebQuibGridObservable::WQLevelVisible(int index)
{
    // The index goes into both m_a and m_b, as in the other one-index notices.
    Send(Notice(Data::kLevelVisible, index, index));
}

void DS_WebQuibGridObservable::WQListReOrder(int from, int to)
{
    Send(Notice(Data::kListReOrder, from, to));
}

void DS_WebQuibGridObservable::WQLevelHide(int index)
{
    Send(Notice(Data::kLevelHide, index, index));
}

void DS_WebQuibGridObservable::WQStartDrag()
{
    Data data = Notice(Data::kStartDrag);
    // Both positions are constants; nothing about the dragged cells travels in this notice.
    data.m_p = AS_COVisIdx(AS_COVisIdx::kColumnGroup, 9);
    data.m_q = AS_COVisIdx(AS_COVisIdx::kColumnGroup, -1);
    Send(data);
}

void DS_WebQuibGridObservable::WQDropDrag(
    DD_DragObject* drag, const DD_DropMode& mode, bool insertAsNewLevel, bool atFrame, int level, int frame)
{
    Data data = Notice(Data::kDropDrag);
    // Only the pointer is passed along; the notice does not own the drag object.
    data.m_dragObject = drag;
    data.m_dropMode = mode;
    data.m_insertAsNewLevel = insertAsNewLevel;
    data.m_dropAtFrame = atFrame;
    data.m_s = AS_COVisIdx(AS_COVisIdx::kColumnGroup, level);
    data.m_value = frame;
    Send(data);
}

void DS_WebQuibGridObservable::WQGUpdateDragExposure(int level, int firstFrame, int targetLevel, int lastFrame)
{
    Data data = Notice(Data::kUpdateDragExposure);
    // The start of the drag travels in m_r and m_firstFrame, its end in m_s and m_value.
    data.m_r = AS_COVisIdx(AS_COVisIdx::kColumnGroup, level);
    data.m_firstFrame = firstFrame;
    data.m_s = AS_COVisIdx(AS_COVisIdx::kColumnGroup, targetLevel);
    data.m_value = lastFrame;
    Send(data);
}

void DS_WebQuibGridObservable::WQGChangeColumnSize(int column, int width)
{
    Data data = Notice(Data::kChangeColumnSize);
    data.m_s = AS_COVisIdx(AS_COVisIdx::kColumnGroup, column);
    data.m_value = width;
    Send(data);
}

void DS_WebQuibGridObservable::WQScrollToLevel(int index)
{
    Send(Notice(Data::kScrollToLevel, index, index));
}
