#include "AS_CellIterator.h"

#include "AS_SoundCol.h"
#include "CDopeSheetObj.h"

void AS_CellIterator::SetSelection(int top, int bottom)
{
    m_topFrame = top;
    m_bottomFrame = bottom;
}

void AS_CellIterator::BeginVisibleFullIteration(bool)
{
    m_mediaLinkLevel = nullptr;
    m_currentFrame = 0;
    m_topFrame = 0;
    m_bottomFrame = 0;
}

void AS_CollectSound(
    AS_CellIterator& cursor, bool onlyPlayback, bool withMediaLinks, AS_SoundCol& collection, int frameOffset)
{
    AS_CollectSceneSound(cursor.GetDopeSheet(), onlyPlayback, withMediaLinks, collection, frameOffset);
}
