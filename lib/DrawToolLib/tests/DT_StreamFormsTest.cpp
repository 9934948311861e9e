/*
 * Writes lists of integers and colour recovery maps to memory files and reads them back through
 * the same store. Both begin with a 32-bit count. Reading a list replaces the target, while
 * reading a map adds to it.
 */
#include "DT_StreamForms.h"

#include "CM_BaseColorObj.h"
#include "CM_Color.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "UT_Id.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CM_ColorRecoveryInfo Record(long long id, const char16_t* palette)
{
    auto* colour = new CM_Color(CM_StyleId(), UT_String(u"c"), CM_Color::kSolid, id, true);
    // The marker has to be in place before GetFirstStyle is asked for it below.
    colour->AddColorMarker(CM_StyleId(), CM_GradientData(0.0, CM_Rgba()));
    return CM_ColorRecoveryInfo(UT_String(palette), colour, colour->GetFirstStyle(), UT_String(u"t"));
}

TEST(DTStreamForms, CountedListsRoundTripAndRefuseDamagedCounts)
{
    const std::vector<std::vector<unsigned int>> lists {{}, {0, 3, 1}, {0xFFFFFFFFu}};
    for (const auto& list : lists) {
        DB_MemFile file;
        CPersistentStore store(file, true);
        store << list;
        EXPECT_EQ(file.GetLength(), 4 + 4 * list.size());
        // Filled beforehand to show that reading replaces old items.
        std::vector<unsigned int> read {9, 9};
        store >> read;
        EXPECT_EQ(read, list);
    }
    for (const int32_t count : {-1, 3}) {
        DB_MemFile file;
        CPersistentStore store(file, true);
        // One item follows in both cases: -1 is no valid count, and 3 promises two more items than
        // there are. The target must keep its 7.
        store << count << 1u;
        std::vector<unsigned int> read {7};
        EXPECT_THROW(store >> read, DB_Exception);
        EXPECT_EQ(read, std::vector<unsigned int> {7});
    }
}

TEST(DTStreamForms, ColourMapsAddToWhatIsThere)
{
    CM_ColorRecoveryMap written;
    written[UT_Id(2)] = Record(2, u"Read");
    written[UT_Id(3)] = Record(3, u"Read");
    DB_MemFile file;
    CPersistentStore store(file, true);
    DT_StoreColorRecoveryMap(store, written);

    CM_ColorRecoveryMap map;
    map[UT_Id(1)] = Record(1, u"Kept");
    map[UT_Id(2)] = Record(2, u"Replaced");
    DT_AddColorRecoveryMap(store, map);
    // Id 2 is on both sides, so 1, 2 and 3 remain, and the entry read wins.
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[UT_Id(1)].m_paletteName, UT_String(u"Kept"));
    EXPECT_EQ(map[UT_Id(2)].m_paletteName, UT_String(u"Read"));
    EXPECT_EQ(map[UT_Id(3)].m_paletteName, UT_String(u"Read"));

    // An empty map is its count alone.
    DB_MemFile empty;
    CPersistentStore emptyStore(empty, true);
    DT_StoreColorRecoveryMap(emptyStore, CM_ColorRecoveryMap());
    EXPECT_EQ(empty.GetLength(), 4u);
    DT_AddColorRecoveryMap(emptyStore, map);
    EXPECT_EQ(map.size(), 3u);

    // The colours were made with new in Record, so they are deleted explicitly.
    CM_DeleteRecoveryColors(map);
    CM_DeleteRecoveryColors(written);
}

} // namespace
