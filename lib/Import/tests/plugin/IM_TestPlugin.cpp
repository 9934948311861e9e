// An importer plug-in as an outside vendor would build one: it sees only
// the SDK header. It claims "xyz" and "AI" and acts on a word the file
// holds: "square" builds a red square (asking twice for the colour) and
// reports text and dashes as left out, "empty" ends a drawing without
// layers, "fail" fails, "throw" throws.

#include "SDK_ImporterSDK.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

int s_lastPathLength = -1;

std::string TestPluginPath(unsigned short const* path)
{
    std::string out;
    for (size_t i = 0; path[i]; ++i) {
        out.push_back(char(path[i] & 0x7F));
        s_lastPathLength = int(i + 1);
    }
    return out;
}

class TestSquareImporter : public SDK_DrawingImporter
{
public:
    int ImportFile(unsigned short const* path, SDK_DrawingFactory* factory) override
    {
        s_lastPathLength = 0;
        const std::string file = TestPluginPath(path);
        char text[64] = {};
        if (FILE* f = std::fopen(file.c_str(), "rb")) {
            const size_t got = std::fread(text, 1, sizeof text - 1, f);
            text[got] = 0;
            std::fclose(f);
        }
        if (std::strstr(text, "fail"))
            return -1;
        if (std::strstr(text, "throw"))
            throw std::runtime_error("plug-in failure");
        factory->BeginDrawing();
        if (std::strstr(text, "square")) {
            SDK_PaletteManager* palettes = factory->GetFramework()->GetPaletteManager();
            SDK_Palette* palette = palettes->FindOrAddPalette("Plug");
            const SDK_RGBA red {255, 0, 0, 255};
            SDK_ColorID* colour = palettes->FindOrAddColor(palette, red);
            palettes->FindOrAddColor(palette, red);
            factory->SetCurrentColor(SDK_DrawingFactory::kSide0, colour);
            factory->SetCurrentStrokeStyle(SDK_DrawingFactory::kNoLine);
            factory->beginOperations();
            SDK_LayerID* layer = factory->createLayerAbove(101);
            SDK_Point points[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
            const int onCurve[] = {0, 1, 2, 3, 4};
            factory->AddStroke(layer, 5, onCurve, points);
            factory->endOperations();
            SDK_MessageHandler* messages = factory->GetFramework()->GetMessageHandler();
            messages->HandleUnsupportedFeatureWarning(SDK_MessageHandler::kLineDash);
            messages->HandleUnsupportedFeatureWarning(SDK_MessageHandler::kText);
            messages->HandleUnsupportedFeatureWarning(SDK_MessageHandler::UnsupportedFeature(42));
        }
        factory->EndDrawing();
        return 0;
    }
    char const* GetFormatName() override { return "Test Squares"; }
    int GetExtensionCount() override { return 2; }
    char const* GetExtension(int index) override { return index == 0 ? "xyz" : index == 1 ? "AI" : nullptr; }
};

TestSquareImporter s_importer;

} // namespace

extern "C" void SDKImporterInit(SDK_Framework* framework)
{
    framework->RegisterDrawingImporter(&s_importer);
}

// How many UTF-16 units of path the last import was handed (-1 before any).
extern "C" int IMTestPluginLastPathLength()
{
    return s_lastPathLength;
}
