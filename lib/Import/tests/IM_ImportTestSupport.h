#pragma once

#include "DC_CellTestWorld.h"

#include "AS_DopeSheetDrawingObj.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "TestTempDir.h"
#include "UT_MessageHandler.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Every message shown, as its text.
class ImportMessageRecorder : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String& title, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        m_titles.push_back(title.utf8());
        m_texts.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> m_titles;
    std::vector<std::string> m_texts;
};

// The cell world of the exposure-sheet commands with a message recorder
// installed and a folder for the files to import.
class ImportCellWorld : public DC_CellTestWorld
{
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_dir.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The vector drawing a frame of the ink column shows; null for none.
    GR_VectorDrawingObj* DrawingAt(unsigned frame)
    {
        AS_DopeSheetDrawingObj* drawing = Level(kInk).GetDrawing(frame);
        return drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    }

    static std::vector<GR_VectorStroke*> Strokes(const GR_VectorDrawingObj& drawing)
    {
        std::vector<GR_VectorStroke*> strokes;
        for (unsigned i = 0; i < drawing.GetLayerCount(); ++i)
            for (GR_VectorStroke* stroke : *drawing.GetLayerAt(i))
                strokes.push_back(stroke);
        return strokes;
    }

    pellar::test::TestTempDir m_dir;
    ImportMessageRecorder m_messages;
    UT_MsgHandlerSetter m_install {&m_messages};
};
