/*
 * Exercises the pictures shown in the sheet's cells: drawing thumbnails kept in a cache, the queue
 * of cells waiting for a new picture, and the sound and media pictures. The cache tests ask for
 * thumbnails through the fixture and use the cache's render count to tell a reused picture from a
 * fresh one. The queue test feeds cells by level and frame and checks which stay queued and in
 * what order. The sound and media tests build a picture directly, without the cache, and check its
 * pixels or what it left behind.
 */
#include "DS_GridTestWorld.h"

#include "AS_CameraLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_MediaObj.h"
#include "CThumbnailDrawingMgr.h"
#include "DS_MediaThumbnailMgr.h"
#include "DS_RefreshThumbSys.h"
#include "DS_SoundThumbnailMgr.h"
#include "GR_DrawingObj.h"
#include "VS_RGBA.h"

#include <QImage>

namespace {

using dstest::GridWorld;

class DSThumbnails : public GridWorld
{
protected:
    AS_DopeSheetDrawingObj* Drawing(int32_t level, unsigned frame) { return Level(level).GetDrawing(frame); }
    CThumbnail* Thumbnail(int32_t level, unsigned frame)
    {
        return m_cache.UpdateThumbnail(
            Scene()->GetId(), Level(level).GetCommonLevelId(), Drawing(level, frame), m_set.GetCurrentPaletteList());
    }
    // Only asks about the cache entry and renders nothing, so a test can call it between two
    // Thumbnail calls without changing the render count.
    bool Synchronized(int32_t level, unsigned frame)
    {
        return m_cache.IsSynchronizedThumbnail(
            Scene()->GetId(), Level(level).GetCommonLevelId(), Drawing(level, frame));
    }

    // Google Test builds a new fixture for each test, so the cache starts empty and its render
    // count starts at zero.
    CThumbnailDrawingMgr m_cache;
};

// Pixels that are neither white nor transparent.
int InkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // One channel below 200 is enough: yellow (255, 255, 0) counts through its blue, while
            // a pale grey (210, 210, 210) does not, so faint edge pixels stay out of the count.
            inked += qAlpha(p) > 0 && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200);
        }
    return inked;
}

TEST_F(DSThumbnails, RenderedOnceUntilTheDrawingChanges)
{
    // Must come before the first Thumbnail call, as it checks the answer for a drawing the cache
    // has no entry for.
    EXPECT_TRUE(Synchronized(kInk, 0)) << "a drawing never asked for";
    CThumbnail* first = Thumbnail(kInk, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(220, 160));
    EXPECT_GT(InkedPixels(first->toImage()), 200) << "the strokes show";
    EXPECT_EQ(Thumbnail(kInk, 1), first) << "the same drawing held on the next frame";
    EXPECT_EQ(m_cache.RenderCount(), 1);
    EXPECT_TRUE(Synchronized(kInk, 0));

    // Changing the drawing's modification flags makes its entry stale without telling the cache;
    // the next request then renders a second time.
    Drawing(kInk, 0)->GetDrawingObj()->UpdateModificationFlags();
    EXPECT_FALSE(Synchronized(kInk, 0));
    Thumbnail(kInk, 0);
    EXPECT_EQ(m_cache.RenderCount(), 2);

    // The other way to make an entry stale: the cache is told directly and the drawing itself is
    // untouched.
    m_cache.UnSynchronizeThumbnail(Scene()->GetId(), Level(kInk).GetCommonLevelId(), Drawing(kInk, 0));
    EXPECT_FALSE(Synchronized(kInk, 0));
    Thumbnail(kInk, 0);
    EXPECT_EQ(m_cache.RenderCount(), 3);
    EXPECT_TRUE(Synchronized(kInk, 0));

    m_cache.DestroyThumbnailsForLevel(Scene()->GetId(), Level(kInk).GetCommonLevelId());
    Thumbnail(kInk, 0);
    EXPECT_EQ(m_cache.RenderCount(), 4) << "a dropped level renders afresh";
}

TEST_F(DSThumbnails, ClonesShareTheirThumbnails)
{
    const DopeSheetLevelId clone = Scene()->CloneLevel(kInk, -1, true);
    ASSERT_NE(int32_t(clone), -1);
    auto& cloned = dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(clone));
    // The cache is asked by common level id, so sharing depends on the clone having the same one
    // as its source.
    ASSERT_EQ(cloned.GetCommonLevelId(), Level(kInk).GetCommonLevelId());
    // The source is rendered first, so the clone's request has to find that picture: the same
    // pointer comes back and the count stays at 1.
    CThumbnail* original = Thumbnail(kInk, 2);
    CThumbnail* shared = m_cache.UpdateThumbnail(
        Scene()->GetId(), cloned.GetCommonLevelId(), cloned.GetDrawing(2u), m_set.GetCurrentPaletteList());
    EXPECT_EQ(shared, original);
    EXPECT_EQ(m_cache.RenderCount(), 1);
}

TEST_F(DSThumbnails, ADrawingWithoutContentGivesNothingThenABlank)
{
    // The first request for an empty drawing returns null and renders nothing, yet it leaves an
    // entry behind. That is why the cell now reads as not synchronised, unlike a drawing never
    // asked for, and why the second request can return a blank picture.
    EXPECT_EQ(Thumbnail(kSky, 0), nullptr);
    EXPECT_EQ(m_cache.RenderCount(), 0);
    EXPECT_FALSE(Synchronized(kSky, 0)) << "cached without content: never synchronised";
    CThumbnail* blank = Thumbnail(kSky, 0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(InkedPixels(blank->toImage()), 0);
}

TEST_F(DSThumbnails, RefreshQueueRules)
{
    DS_RefreshThumbSys queue;
    DS_RefreshThumbSys::ColRow cell;
    EXPECT_FALSE(queue.GetCurrent(&cell));
    // A null output pointer is accepted on an empty queue.
    EXPECT_FALSE(queue.GetCurrent(nullptr));

    queue.UpdateCurrent(kInk, 3, true, false);
    EXPECT_EQ(queue.QueuedCount(), 0u) << "an unknown cell is not queued when queued cells are skipped";
    // With the third argument false the same cell is queued again without a check, so two calls
    // leave two entries.
    queue.UpdateCurrent(kInk, 3, false, false);
    queue.UpdateCurrent(kInk, 3, false, false);
    EXPECT_EQ(queue.QueuedCount(), 2u);
    queue.RemoveCurrent(kInk, 3);
    EXPECT_EQ(queue.QueuedCount(), 0u) << "every occurrence goes";

    // UpdateGlobal makes the cell known as stale but does not queue it. With the third argument
    // true, the first UpdateCurrent then queues it and the second finds it there already.
    queue.UpdateGlobal(kSky, 1, false);
    queue.UpdateCurrent(kSky, 1, true, false);
    queue.UpdateCurrent(kSky, 1, true, false);
    EXPECT_EQ(queue.QueuedCount(), 1u) << "a known cell is queued once";
    queue.UpdateGlobal(kInk, 0, false);
    // The last argument puts the cell ahead of the sky cell queued earlier. ColRow lists the frame
    // first and the level second, the reverse of the arguments here.
    queue.UpdateCurrent(kInk, 0, false, true);
    ASSERT_TRUE(queue.GetCurrent(&cell));
    EXPECT_EQ(cell, (DS_RefreshThumbSys::ColRow {0, kInk})) << "queued at the front";

    // The queue now holds the ink cell at both ends with the sky cell between them; skipping takes
    // out the front one and leaves two.
    queue.UpdateCurrent(kInk, 0, false, false);
    queue.SkipCurrent({0, kInk});
    EXPECT_EQ(queue.QueuedCount(), 2u) << "only the first occurrence is skipped";

    // Empties the queue but keeps what UpdateGlobal recorded, which is what MakeAllunSynchCurrent
    // fills the queue from below.
    queue.ResetCurrent();
    EXPECT_EQ(queue.QueuedCount(), 0u);
    queue.UpdateGlobal(kInk, 5, true);
    queue.MakeAllunSynchCurrent();
    EXPECT_EQ(queue.QueuedCount(), 2u) << "the two stale cells, not the current one";
    ASSERT_TRUE(queue.GetCurrent(&cell));
    EXPECT_EQ(cell, (DS_RefreshThumbSys::ColRow {0, kInk})) << "in cell order: level, then frame";
    EXPECT_EQ(DS_RefreshThumbSys::GetIdxFromRow(cell, Order()), Order()->GetIdxFromLevelId(kInk));
    // A level that is not in the order gives -1.
    EXPECT_EQ(DS_RefreshThumbSys::GetIdxFromRow({0, 999}, Order()), -1);
}

TEST_F(DSThumbnails, ASilentSoundFrameShowsItsCentreLineOnly)
{
    const auto* voice = dynamic_cast<const AS_SoundLevel*>(Scene()->GetLevelPtr(kVoice));
    const QColor background(237, 243, 254);
    const unsigned long colour = VS_RGBA::QColorToCOLORREF(background);
    const QImage silent = DS_SoundThumbnailMgr::GetPixmap(voice, 1, colour).toImage();
    EXPECT_EQ(silent.size(), QSize(64, 50));
    // The top, middle and bottom rows of the 50 pixel height show that the line runs the full
    // height.
    for (int y : {0, 25, 49}) {
        EXPECT_EQ(QColor(silent.pixel(32, y)), QColor(Qt::black)) << "the mono centre line";
        // The nearest columns tested are 30 and 34, so the line at 32 may be up to three pixels
        // wide.
        for (int x : {0, 16, 30, 34, 48, 63})
            EXPECT_EQ(QColor(silent.pixel(x, y)), background) << x << "," << y;
    }
    const QImage none = DS_SoundThumbnailMgr::GetPixmap(nullptr, 1, colour).toImage();
    EXPECT_EQ(QColor(none.pixel(32, 25)), background) << "no sound: the background only";
}

TEST_F(DSThumbnails, TheMediaPictureLeavesTheLinkedCameraAsItWas)
{
    CDopeSheetObj linked;
    linked.Initialize(7, UT_String("Linked"), m_set.GetMainPaletteList());
    linked.AddDefaultLevels(500, 375);
    AS_CameraLevelObj* camera = linked.GetDefaultCamera();
    ASSERT_NE(camera, nullptr);
    // 640 by 480 differs from both the default 500 by 375 and the 50 by 50 picture, so a size left
    // over from rendering would show up.
    camera->SetWidth(640);
    camera->SetHeight(480);
    AS_CameraLevelObj* current = linked.GetCurrentCamera();
    auto* media = new AS_MediaObj(&linked);
    auto* link = AS_MediaLinkLevelObj::BuildLevel(UT_String("Link"), 3009);
    Scene()->AddLevel(link);
    link->SetCellName(media, 0, 0, 2);

    const QColor background(10, 200, 30);
    // The camera is checked after each picture, so a change is reported with the frame that caused
    // it.
    for (int frame : {0, 1, 3}) {
        SCOPED_TRACE(frame);
        const QImage picture
            = DS_MediaThumbnailMgr::GetPixmap(link, frame, VS_RGBA::QColorToCOLORREF(background)).toImage();
        EXPECT_EQ(picture.size(), QSize(50, 50));
        EXPECT_EQ(camera->GetWidth(), 640);
        EXPECT_EQ(camera->GetHeight(), 480);
        EXPECT_EQ(linked.GetCurrentCamera(), current);
    }
}

} // namespace
