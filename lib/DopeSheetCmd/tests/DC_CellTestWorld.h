/*
 * Builds the small scene that the cell and clipboard tests edit, and gives them ways to look at
 * it. Cells makes the selection a command works on, Shown reads the result frame by frame, and
 * Record turns the scene into bytes. A test takes Record before a command and again after its
 * undo; equal bytes mean that levels and tree came back, apart from the counters that may grow.
 */
#pragma once

#include "DC_TestWorld.h"

#include "AS_CellIterator.h"
#include "AS_ClonableLevel.h"
#include "AS_CommonDrawingLevel.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_StoreColorContext.h"
#include "GR_VectorDrawingObj.h"

#include <algorithm>
#include <string>
#include <vector>

// A scene with a drawing column "Ink" whose drawings "1" to "3" show on
// frames 0-1, 2-4 and 5, each with content of its own.
class DC_CellTestWorld : public DC_TestWorld
{
protected:
    static constexpr int32_t kInk = 3001;

    DC_CellTestWorld()
    {
        Scene()->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), kInk));
        AddDrawing(kInk, "1", 0, 2);
        AddDrawing(kInk, "2", 2, 3);
        AddDrawing(kInk, "3", 5, 1);
    }

    AS_DrawingLevelObj& Level(int32_t id) { return dynamic_cast<AS_DrawingLevelObj&>(*Scene()->GetLevelPtr(id)); }
    AS_SPCompositionOrder* Order() { return Scene()->GetSPCompositionOrder(); }
    // In the exposure-sheet columns, or among all levels for a level that
    // is no column (a peg).
    AS_COVisIdx Column(int32_t level)
    {
        // A negative index means the level is missing from list 3, and list 1 is asked instead.
        // Cells compares bare indices, so both ends of a selection should come from the same list.
        const AS_COVisIdx column = Order()->GetVisIdxFromLevelId(3, level);
        return column.GetIndex() >= 0 ? column : Order()->GetVisIdxFromLevelId(1, level);
    }

    DopeSheetDrawingId AddDrawing(int32_t level, const char* name, unsigned frame, unsigned count)
    {
        const DopeSheetDrawingId id = Level(level).CreateDrawing(UT_String(name));
        auto* content = new GR_VectorDrawingObj;
        // The pivot is made of the drawing and level ids, so the contents differ in their stored
        // bytes and a mix-up shows in Record.
        content->SetPivot(double(id), double(level));
        Level(level).GetDrawing(id)->SetDrawingObj(content);
        Level(level).SetCellDrawingId(id, frame, count);
        return id;
    }

    // Frames top to bottom of the columns first to last, current at (top,
    // first).
    AS_CellIterator Cells(int top, int bottom, int32_t first = kInk, int32_t last = -1)
    {
        AS_CellIterator it(Scene(), Order());
        AS_COVisIdx a = Column(first);
        AS_COVisIdx b = Column(last == -1 ? first : last);
        // A level added later can lie to the left of an earlier one, so the ends are put in order
        // before the selection is set.
        if (b.GetIndex() < a.GetIndex())
            std::swap(a, b);
        it.SetSelection(top, a, bottom, b);
        it.SetCurrentPos(top, it.GetLeftIdx());
        return it;
    }

    // The drawing name each of the first `frames` frames shows ("" empty).
    std::vector<std::string> Shown(int32_t level, unsigned frames = 10)
    {
        std::vector<std::string> names;
        for (unsigned frame = 0; frame < frames; ++frame) {
            // The unsigned argument asks for a frame, while AddDrawing passes a drawing id to the
            // same method name, so the type of `frame` matters.
            AS_DopeSheetDrawingObj* drawing = Level(level).GetDrawing(frame);
            names.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
        }
        return names;
    }

    size_t DrawingCount(int32_t level)
    {
        return size_t(std::distance(Level(level).BeginDrawing(), Level(level).EndDrawing()));
    }

    template <class Write> std::vector<unsigned char> Bytes(Write write)
    {
        DB_MemFile file;
        {
            // The block ends the context and then the store before the buffer is read, so the
            // bytes are taken only once writing is over.
            CPersistentStore store(&file, true);
            DC_StoreColorContext context(store, *Scene());
            write(store);
        }
        return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    // The live levels and the level tree, the clone counters blanked (numbers
    // handed out stay taken).
    std::vector<unsigned char> Record()
    {
        std::vector<unsigned char> record;
        for (const auto& elem : Scene()->GetLevelList()) {
            if (elem.m_removed)
                continue;
            std::vector<unsigned char> level
                = Bytes([&elem](CPersistentStore& store) { store.StoreObject(elem.m_level); });
            if (const auto* clonable = dynamic_cast<const AS_ClonableLevel*>(elem.m_level)) {
                const AS_CommonLevel* common = clonable->GetCommon();
                // Storing name, counter and id the same way gives a run of bytes to search for.
                // Its last eight bytes are the counter and the id: in a run of 20 the counter is
                // at 12 to 15, and only those four are blanked.
                const std::vector<unsigned char> head = Bytes([common](CPersistentStore& store) {
                    store << common->GetLevelName() << common->GetCloneCounter() << int32_t(common->GetId());
                });
                auto at = std::search(level.begin(), level.end(), head.begin(), head.end());
                if (at != level.end())
                    std::fill_n(at + std::ptrdiff_t(head.size() - 8), 4, 0);
                // Drawing ids handed out stay taken as well.
                if (const auto* drawings = dynamic_cast<const AS_CommonDrawingLevel*>(common)) {
                    // Of these eight bytes only the first four, the last id, are blanked. The
                    // drawing count stays, so a drawing left behind by an undo still makes two
                    // records differ.
                    const std::vector<unsigned char> last = Bytes([drawings](CPersistentStore& store) {
                        store << int32_t(drawings->GetLastDrawingId()) << uint32_t(drawings->GetDrawingCount());
                    });
                    auto found = std::search(level.begin(), level.end(), last.begin(), last.end());
                    if (found != level.end())
                        std::fill_n(found, 4, 0);
                }
            }
            record.insert(record.end(), level.begin(), level.end());
        }
        const std::vector<unsigned char> tree
            = Bytes([this](CPersistentStore& store) { Scene()->GetSPCompositionOrder()->Store(store); });
        record.insert(record.end(), tree.begin(), tree.end());
        return record;
    }
};
