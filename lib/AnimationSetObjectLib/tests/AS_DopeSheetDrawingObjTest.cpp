/*
 * Checks how a level's drawings are stored, read back and copied, using in-memory buffers for the
 * records. The fixture builds three drawings; StoreProject turns them into record bytes, and
 * Reload reads those bytes into a second data object that is handed the first one's files. In a
 * project store the record and the drawing content travel apart, so the tests count saves and
 * loads to see when content really moves. A self-contained store carries the content in its own
 * bytes instead. Failures are observed through the recording message handler, the error log or a
 * DB_Exception.
 */
#include "AS_TestLevels.h"
#include "CDatabaseManager.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DB_UtilitiesStream.h"
#include "UT_MessageHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the type and text of each message in order of arrival, so entry i of types belongs to
// entry i of texts, and answers 0 at once.
class RecordingHandler : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        types.push_back(type);
        texts.push_back(text);
        return 0;
    }
    std::vector<int> types;
    std::vector<UT_String> texts;
};

// A project's drawing data with drawings 1002 "1", 1003 "2" and 1004 "3",
// each with content and none saved yet.
class DrawingDataTest : public ::testing::Test
{
protected:
    DrawingDataTest()
    {
        for (const char16_t* name : {u"1", u"2", u"3"}) {
            AS_DopeSheetDrawingObj* drawing = m_data->CreateDrawing();
            // The suffix is joined to the level name, so "2" on level Walk gives Walk-2, the name
            // by which the tests make a single file fail.
            drawing->SetNameSuffix(UT_String(name));
            drawing->SetDrawingObj(new AS_TestDrawing);
        }
        // The flag is static and outlives a fixture, so it is set here to give each test the same
        // start.
        AS_DopeSheetDrawingObj::s_warnMissingFile = true;
    }

    // Writes a project record and returns a copy of its bytes, because the memory file that holds
    // them ends with the call. With rewriteAll false only changed content is saved.
    std::vector<uint8_t> StoreProject(int32_t version = 58, bool rewriteAll = false)
    {
        DB_MemFile memory;
        CPersistentStore out(&memory, false);
        out.SetFileVersion(version);
        out.m_rewriteAll = rewriteAll;
        m_data->Store(out);
        return std::vector<uint8_t>(memory.GetBuffer(), memory.GetBuffer() + memory.GetLength());
    }

    // A fresh data object read from `bytes`, sharing this one's files.
    std::unique_ptr<AS_TestDrawingData> Reload(const std::vector<uint8_t>& bytes)
    {
        DB_MemFile memory;
        memory.Write(bytes.data(), uint32_t(bytes.size()));
        CPersistentStore in(&memory, false);
        auto data = std::make_unique<AS_TestDrawingData>();
        data->Load(in);
        // This can follow Load because Load reads the record alone; content is fetched later, by
        // the first GetDrawingObj.
        data->m_files = m_data->m_files;
        return data;
    }

    UT_SharedPtr<AS_TestDrawingData> m_data {new AS_TestDrawingData(UT_String(u"Walk"), 4)};
    RecordingHandler m_handler;
    // Declared after the handler, so it is destroyed first and its pointer stays valid for as long
    // as it exists.
    UT_MsgHandlerSetter m_setter {&m_handler};
};

} // namespace

TEST_F(DrawingDataTest, ProjectStoreWritesOnlyChangedContentAndLoadsOnFirstUse)
{
    const auto bytes = StoreProject();
    EXPECT_EQ(m_data->m_saves, 3);
    // With the flags cleared the next store has no content to save, yet it must still produce the
    // complete record.
    m_data->ClearModifiedFlag(true);
    EXPECT_EQ(StoreProject(), bytes) << "the record is the same";
    EXPECT_EQ(m_data->m_saves, 3) << "unchanged drawings are not written again";
    EXPECT_EQ(m_data->m_cacheUpdates, 3);

    auto reloaded = Reload(bytes);
    EXPECT_EQ(reloaded->GetDrawingCount(), 3u);
    EXPECT_EQ(reloaded->GetLastDrawingId(), 1004);
    AS_DopeSheetDrawingObj* second = reloaded->GetDrawing(1003);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetLoadedDrawingObj(), nullptr) << "nothing read before use";
    ASSERT_NE(second->GetDrawingObj(), nullptr);
    EXPECT_EQ(reloaded->m_loads, 1);
    EXPECT_FALSE(second->GetDrawingObj()->IsDrawingModified());

    // The same name again reads nothing; a new one marks every drawing for
    // writing under it.
    reloaded->SetLevelName(UT_String(u"Walk"));
    EXPECT_EQ(reloaded->m_loads, 1);
    reloaded->SetLevelName(UT_String(u"Run"));
    // Drawing 1003 is already loaded, so the rename reads just 1002 and 1004: 1 + 2 = 3 loads. The
    // content has to be in memory before it can be written under the new name.
    EXPECT_EQ(reloaded->m_loads, 3);
    EXPECT_TRUE(reloaded->GetDrawing(1002)->GetLoadedDrawingObj()->IsDrawingModified());
}

TEST_F(DrawingDataTest, MissingFilesAreReportedOncePerRun)
{
    const auto bytes = StoreProject();
    // Must come before Reload, which copies m_files as it stands.
    m_data->m_files.clear();
    auto reloaded = Reload(bytes);
    for (auto it = reloaded->BeginDrawing(); it != reloaded->EndDrawing(); ++it) {
        EXPECT_EQ(it->second.GetDrawingObj(), nullptr);
        EXPECT_FALSE(it->second.HasFile());
    }
    // Three drawings fail to load but one message appears, and it names the first drawing asked
    // for.
    ASSERT_EQ(m_handler.texts.size(), 1u);
    EXPECT_NE(m_handler.texts[0].find(u"Walk-1"), UT_String::npos);
}

TEST_F(DrawingDataTest, UnreadableFileShowsTheErrorAndLeavesTheDrawingEmpty)
{
    auto reloaded = Reload(StoreProject());
    // Reload has read no content yet, so a failure set now is met at the first use of drawing
    // 1003.
    reloaded->m_failing.insert("Walk-2");
    EXPECT_EQ(reloaded->GetDrawing(1003)->GetDrawingObj(), nullptr);
    EXPECT_FALSE(reloaded->GetDrawing(1003)->HasFile());
    ASSERT_EQ(m_handler.texts.size(), 1u);
    EXPECT_EQ(m_handler.types[0], UT_MessageHandler::kError);
    EXPECT_EQ(m_handler.texts[0], UT_String(u"cannot read"));
}

TEST_F(DrawingDataTest, DrawingThatCannotBeSavedFailsTheStore)
{
    m_data->m_failing.insert("Walk-2");
    SmPtr<DB_ErrorLog> log = CDatabaseManager::GetErrorLog();
    // The log may hold earlier messages, so the test measures growth from this count.
    const std::size_t logged = log->GetMessages().size();
    EXPECT_THROW(StoreProject(), DB_Exception);
    EXPECT_FALSE(m_data->GetDrawing(1003)->HasFile());
    EXPECT_NE(m_data->GetDrawing(1003)->GetLoadedDrawingObj(), nullptr) << "the content stays in memory";
    EXPECT_EQ(log->GetMessages().size(), logged + 1);
    // Since the failed store kept the content in memory, the same drawing can be saved once the
    // fault is gone.
    m_data->m_failing.clear();
    StoreProject();
    EXPECT_TRUE(m_data->GetDrawing(1003)->HasFile());
}

TEST_F(DrawingDataTest, RewriteAllWritesEveryDrawingAndUnloadsWhatItRead)
{
    auto reloaded = Reload(StoreProject());
    DB_MemFile memory;
    CPersistentStore out(&memory, false);
    out.m_rewriteAll = true;
    reloaded->Store(out);
    EXPECT_EQ(reloaded->m_saves, 3);
    // Nothing was loaded before the store, so each drawing was read just to be written, and that
    // content is released again.
    EXPECT_EQ(reloaded->GetDrawing(1002)->GetLoadedDrawingObj(), nullptr);
}

TEST_F(DrawingDataTest, SelfContainedCopyCarriesContentThatArrivesChanged)
{
    DB_MemFile memory;
    {
        CPersistentStore out(&memory, true);
        m_data->Store(out);
    }
    EXPECT_EQ(m_data->m_saves, 0) << "no files for memory stores";
    memory.Reset();
    CPersistentStore in(&memory, true);
    // This object was given no files, so the content it holds after Load can only have come from
    // the bytes.
    AS_TestDrawingData copy;
    copy.Load(in);
    AS_DopeSheetDrawingObj* drawing = copy.GetDrawing(1004);
    ASSERT_TRUE(drawing && drawing->GetLoadedDrawingObj());
    // Arriving content counts as modified because no file holds it yet; that is what makes the
    // project store below save all three drawings.
    EXPECT_TRUE(drawing->GetLoadedDrawingObj()->IsDrawingModified());
    EXPECT_FALSE(drawing->HasFile());
    EXPECT_EQ(drawing->GetCreator(), &copy);

    DB_MemFile project;
    CPersistentStore out(&project, false);
    copy.Store(out);
    EXPECT_EQ(copy.m_saves, 3) << "pasted drawings get their files at the next save";
    EXPECT_TRUE(drawing->HasFile());
}

TEST_F(DrawingDataTest, PayloadVersionsCarryTheTemplateOrigin)
{
    const struct
    {
        int32_t version;
        bool versionId;
    } cases[] = {{10001, false}, {10002, true}, {58, false}};
    for (const auto& c : cases) {
        DB_MemFile memory;
        {
            CPersistentStore out(&memory, true);
            out << UT_String(u"7") << int32_t(1010) << false;
            // Versions above 10000 add two ids and a flag, and 10002 puts a third id before the
            // flag. Version 58 has none of these, so reading them there would run past the data,
            // and skipping one elsewhere would leave bytes over.
            if (c.version > 10000) {
                out << UT_Id(5) << UT_Id(6);
                if (c.versionId)
                    out << UT_Id(7);
                out << false;
            }
            out << false;
        }
        memory.Reset();
        CPersistentStore in(&memory, true);
        in.SetFileVersion(c.version);
        AS_DopeSheetDrawingObj drawing;
        drawing.Load(in);
        EXPECT_EQ(in.Remaining(), 0u) << c.version;
        EXPECT_EQ(drawing.GetTemplateId() == UT_Id(6), c.version > 10000) << c.version;
        EXPECT_EQ(drawing.GetTemplateVersionId() == UT_Id(7), c.versionId) << c.version;
        EXPECT_EQ(drawing.IsDrawingModifiedSinceCreated(), c.version < 10000) << c.version;
    }

    AS_DopeSheetDrawingObj drawing;
    // The second id decides the result: with 0 the drawing counts as modified even though the
    // first id is set, and with 2 it does not, although the third is still 0.
    drawing.SetTemplateId(UT_Id(1), UT_Id(0), UT_Id(0));
    EXPECT_TRUE(drawing.IsDrawingModifiedSinceCreated());
    drawing.SetTemplateId(UT_Id(1), UT_Id(2), UT_Id(0));
    EXPECT_FALSE(drawing.IsDrawingModifiedSinceCreated());
}

TEST_F(DrawingDataTest, CountBeyondTheBytesIsTheStorageError)
{
    auto bytes = StoreProject();
    // The count follows the name (4 + 8 bytes), the clone counter, the id
    // and the last drawing id.
    const std::size_t countAt = 4 + 8 + 4 + 4 + 4;
    // This is the largest positive 32-bit signed value, so a check for negative counts would let
    // it through; the count has to be held against the bytes that remain.
    const uint32_t huge = 0x7fffffff;
    std::memcpy(bytes.data() + countAt, &huge, 4);
    EXPECT_THROW(Reload(bytes), DB_Exception);
}

TEST_F(DrawingDataTest, DuplicateCopiesEveryDrawingAsChangedContent)
{
    m_data->GetDrawing(1003)->SetTemplateId(UT_Id(1), UT_Id(2), UT_Id(3));
    AS_TestDrawingData duplicate(UT_String(u"Copy"));
    duplicate.CloneDrawings(m_data.Get());
    EXPECT_EQ(duplicate.GetDrawingCount(), 3u);
    // The clone takes over the ids together with the last one used, 1004, so a new drawing gets
    // 1005 and cannot collide with a copied one.
    EXPECT_EQ(duplicate.CreateDrawing()->GetDrawingId(), 1005);
    AS_DopeSheetDrawingObj* copy = duplicate.GetDrawing(1003);
    EXPECT_EQ(copy->GetName(), UT_String(u"Copy-2"));
    EXPECT_EQ(copy->GetTemplateVersionId(), UT_Id(3));
    ASSERT_NE(copy->GetLoadedDrawingObj(), nullptr);
    // The content is a separate object, so editing the duplicate leaves the source drawing alone.
    EXPECT_NE(copy->GetLoadedDrawingObj(), m_data->GetDrawing(1003)->GetLoadedDrawingObj());
    EXPECT_TRUE(copy->GetLoadedDrawingObj()->IsDrawingModified());
}
