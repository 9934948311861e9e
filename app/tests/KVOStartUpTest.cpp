// The program started as main() starts it: what the libraries need from
// the start is in place before a user touches anything.
#include "AS_CellIterator.h"
#include "AS_SPCompositionOrder.h"
#include "BM_PixelMap.h"
#include "BM_PixelTypes.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CScrollDrawView.h"
#include "DB_CurrentScene.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DC_ClipBoardInfo.h"
#include "DC_CopyCommand.h"
#include "DD_DragLevelDescriptorList.h"
#include "DD_DragMode.h"
#include "DD_DragObject.h"
#include "DD_DragUtil.h"
#include "DD_DropMode.h"
#include "KVOAppTestSupport.h"
#include "KVOCanvasImplementation.h"
#include "KVOCanvasWidget.h"
#include "KVODocument.h"
#include "KVOMainWindow.h"
#include "PR_SceneModelAccess.h"
#include "UT_Cache.h"
#include "UT_SimpleCacheMgr.h"

#include <QFileInfo>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvotest::AppTest;
using kvotest::Settle;

// The levels of a stored drag object read back, or the storage error's
// text.
std::string ReadBack(DB_MemFile& memory, size_t& levels)
{
    levels = 0;
    memory.Reset();
    try {
        CPersistentStore store(&memory, true);
        DD_DropMode mode;
        const std::unique_ptr<DD_DragObject> drag(DD_DragUtil::GetDragObjectFromStore(store, mode, false));
        const auto* list
            = drag ? dynamic_cast<const DD_DragLevelDescriptorList*>(drag->GetDragObjectDescriptor()) : nullptr;
        if (!list)
            return "no level list";
        levels = list->CountObjectDescriptor();
        return {};
    } catch (const DB_Exception& error) {
        return error.GetMessage().utf8();
    }
}

// Every warning and critical message, whatever its category.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void CaptureWarnings()
{
    Warnings().clear();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            Warnings().push_back(std::string(context.category ? context.category : "") + ": " + text.toStdString());
    });
}

} // namespace

TEST_F(AppTest, DragSnapshotAndClipboardBodyStoreAndLoad)
{
    KVOApplication& app = Start();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    CAnimationSetObj* set = app.GetWorkingDocument()->GetAnimationSet();
    CDopeSheetObj* scene = set->GetCurrentDopeSheet();
    ASSERT_NE(scene, nullptr);
    // The storage layer sees the open project's scene.
    EXPECT_EQ(DB_GetCurrentSceneId(), scene->GetId());
    EXPECT_NE(PR_SceneModelAccess::Installed(), nullptr);

    // The first cell of the first panel's column.
    const AS_CellIterator cells(scene, scene->GetSPCompositionOrder());
    ASSERT_FALSE(cells.IsEmptySelection());

    // A drag of the cell, as the exposure sheet stores it when a drag starts.
    const std::unique_ptr<DB_MemFile> snapshot(DD_DragUtil::StoreSelection(cells, DD_DragMode(false), DD_DropMode()));
    ASSERT_NE(snapshot, nullptr);
    size_t levels = 0;
    EXPECT_EQ(ReadBack(*snapshot, levels), "");
    EXPECT_EQ(levels, 1u);

    // Copy puts the same body on the clipboard; it reads back whole.
    DC_CopyCommand copy(set, false, cells, DD_DropMode::GetClipBoardDefault(), scene->GetId());
    copy.Execute();
    DB_MemFile body;
    ASSERT_TRUE(DC_ClipBoardInfo::GetClipboardData(body));
    EXPECT_EQ(ReadBack(body, levels), "");
    EXPECT_EQ(levels, 1u);
}

TEST_F(AppTest, OffscreenPlatformDrawsWithQPainterEvenWithADisplay)
{
    // Where an X server answers, the offscreen platform can make an OpenGL
    // context, but it cannot show an OpenGL widget.
    if (!std::getenv("DISPLAY"))
        setenv("DISPLAY", ":0", 1);
    KVOApplication& app = Start();
    Settle();
    ASSERT_NE(app.GetWorkingDocument(), nullptr);
    EXPECT_FALSE(CScrollDrawView::s_useOpenGL);
    const QList<QWidget*> widgets = app.GetMainWindow()->findChildren<QWidget*>();
    int canvases = 0;
    for (QWidget* widget : widgets) {
        if (KVOCanvasImplementation::FromObject(widget)) {
            ++canvases;
            EXPECT_NE(qobject_cast<KVOCanvasWidget*>(widget), nullptr) << widget->objectName().toStdString();
        }
    }
    EXPECT_GT(canvases, 0);
    // The window is drawn and flushed.
    app.GetMainWindow()->grab();
    Settle();
}

TEST_F(AppTest, BitmapsAreCachedUnderTheirTypeAndWrittenWithoutWarning)
{
    CaptureWarnings();
    Start();
    Settle();
    UT_SimpleCacheMgr* memory = UT_SimpleCacheMgr::Instance();
    for (const int type : {1, 2, 3})
        EXPECT_GE(memory->GetMaximumCost(type), 0) << "type " << type << " has a budget";

    // A panel thumbnail, and the two-bit raster the brush fills when a
    // stroke ends: both cached as bitmap buffers and written to the disk
    // cache as the memory cache lets them go.
    std::vector<std::unique_ptr<BM_Bitmap>> bitmaps;
    bitmaps.push_back(std::make_unique<BM_PixelMap<BM_PixelRgba32>>(96u, 72u));
    bitmaps.push_back(std::make_unique<BM_PixelMap<BM_Pixel2>>(2048u, 2048u));
    for (const std::unique_ptr<BM_Bitmap>& bitmap : bitmaps) {
        BM_Bitmap::BufferPtr& pointer = bitmap->GetCacheablePtr();
        EXPECT_EQ(pointer.Type(), 1);
        EXPECT_TRUE(memory->Contains(1, pointer.Id()));
        UT_Cache::Instance()->WriteFileInCacheWithoutFreeing(&pointer);
        const UT_String file = UT_Cache::Instance()->GetCachedFilePath(&pointer);
        EXPECT_FALSE(file.empty());
        EXPECT_TRUE(QFileInfo(file.ToQString()).isFile()) << file.utf8();
    }
    bitmaps.clear();
    Settle();
    qInstallMessageHandler(nullptr);
    std::vector<std::string> cacheWarnings;
    for (const std::string& warning : Warnings()) {
        if (warning.find("cache") != std::string::npos || warning.find("Cache") != std::string::npos)
            cacheWarnings.push_back(warning);
    }
    EXPECT_TRUE(cacheWarnings.empty()) << cacheWarnings.front();
}
