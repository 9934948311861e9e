#pragma once

class AS_MediaLinkLevelObj;
class AS_SPCompositionOrder;
class AS_SoundCol;
class CDopeSheetObj;

// The cursor over a scene's cells: the current level and frame and the
// selected frames. Notices carry copies of it; the animation set binds the
// global one to the current scene. This is the stand-in the lower layers are
// built and tested against: its position and selection are set directly.
class AS_CellIterator
{
public:
    // Unbound.
    AS_CellIterator() = default;
    virtual ~AS_CellIterator() = default;
    AS_CellIterator(const AS_CellIterator&) = default;
    AS_CellIterator& operator=(const AS_CellIterator&) = default;

    // Binds the iterator to a scene and its level tree.
    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
    {
        m_scene = scene;
        m_compositionOrder = order;
    }
    void Bind(CDopeSheetObj* scene) { m_scene = scene; }
    CDopeSheetObj* GetDopeSheet() const { return m_scene; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_compositionOrder; }

    // The current level when it is a media-link level, else null.
    AS_MediaLinkLevelObj* GetCurrentMediaLinkLevelPtr() const { return m_mediaLinkLevel; }
    void SetCurrentMediaLinkLevel(AS_MediaLinkLevelObj* level) { m_mediaLinkLevel = level; }
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame) { m_currentFrame = frame; }

    int GetTopFrame() const { return m_topFrame; }
    int GetBottomFrame() const { return m_bottomFrame; }
    bool IsOneCellSelection() const { return m_topFrame == m_bottomFrame; }
    void SetSelection(int top, int bottom);

    // Selects every visible level over all frames and moves to the first
    // corner.
    void BeginVisibleFullIteration(bool);

private:
    CDopeSheetObj* m_scene = nullptr;
    AS_SPCompositionOrder* m_compositionOrder = nullptr;
    AS_MediaLinkLevelObj* m_mediaLinkLevel = nullptr;
    int m_currentFrame = 0;
    int m_topFrame = 0;
    int m_bottomFrame = 0;
};

// Appends one entry per sound clip of the cursor's scene, shifted by
// `frameOffset`. The stand-in scene holds its clips directly; the flags
// (only levels marked for playback; media-link levels too) have no levels
// to choose among yet.
void AS_CollectSound(
    AS_CellIterator& cursor, bool onlyPlayback, bool withMediaLinks, AS_SoundCol& collection, int frameOffset);
