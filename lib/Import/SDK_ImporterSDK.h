#pragma once

// The binary interface between the program and importer plug-ins: shared
// objects ("*.so") in the "PlugIns" folder beside the program's folder that
// export `extern "C" void SDKImporterInit(SDK_Framework*)` and register
// their drawing importers from there. Plug-ins must be built by a compiler
// of the same C++ ABI (g++ or clang on Linux): the slot order of every
// interface below and the byte layout of every value type are the contract.
// Plug-ins are native code running inside the program; only the install
// folder is searched for them.

#include <cstdint>

class CM_BaseColorObj;
class GR_Matrix2x3;

struct SDK_Point
{
    float x;
    float y;
};

struct SDK_RGBA
{
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};

// An affine map: the images of the two unit axes, then the origin.
struct SDK_Matrix2x3
{
    double xAxisX;
    double xAxisY;
    double yAxisX;
    double yAxisY;
    double originX;
    double originY;
};

struct SDK_box
{
    SDK_box(bool isEmpty, double x0, double y0, double x1, double y1)
        : empty(isEmpty)
        , xMin(float(x0))
        , yMin(float(y0))
        , xMax(float(x1))
        , yMax(float(y1))
    { }

    bool empty;
    float xMin;
    float yMin;
    float xMax;
    float yMax;
};

struct SDK_Gradient
{
    static constexpr int kMaxStops = 8;

    // 0 radial, any other value linear.
    int32_t kind;
    // At most kMaxStops.
    int32_t stopCount;
    SDK_RGBA colors[kMaxStops];
    float positions[kMaxStops];
};

static_assert(sizeof(SDK_Point) == 8);
static_assert(sizeof(SDK_RGBA) == 4);
static_assert(sizeof(SDK_Matrix2x3) == 48);
static_assert(sizeof(SDK_box) == 20);
static_assert(sizeof(SDK_Gradient) == 72);

// Handles the program hands out and plug-ins only pass back.
class SDK_LayerID;
class SDK_StrokeID;
class SDK_ShaderID;
class SDK_Palette;
class SDK_ColorID;
class SDK_GradientID;
class SDK_TextureID;

class SDK_Framework;
class SDK_DrawingFactory;

// Implemented by plug-ins: one file format.
class SDK_DrawingImporter
{
public:
    // `path`: UTF-16, NUL-terminated. A negative result is a failure.
    virtual int ImportFile(unsigned short const* path, SDK_DrawingFactory* factory) = 0;
    // The format's name shown in dialogs.
    virtual char const* GetFormatName() = 0;
    virtual int GetExtensionCount() = 0;
    // Without the dot.
    virtual char const* GetExtension(int index) = 0;

protected:
    ~SDK_DrawingImporter() = default;
};

// Movie importers can be registered; nothing asks them anything yet.
class SDK_MovieImporter
{
protected:
    ~SDK_MovieImporter() = default;
};

class SDK_MessageHandler
{
public:
    enum UnsupportedFeature : int32_t
    {
        kText = 0,
        kEvenOddClip = 1,
        kEvenOddFill = 2,
        kLineJoinType = 3,
        kLineCapStyle = 4,
        kLineDash = 5,
        kShadingType = 6,
        kImageMask = 7,
        kOther = 8
    };
    // Passed through unchanged.
    using MessageFlags = int32_t;

    virtual ~SDK_MessageHandler() = default;
    virtual void HandleMessage(MessageFlags flags, unsigned short const* text) = 0;
    virtual void HandleUnsupportedFeatureWarning(UnsupportedFeature feature) = 0;
};

class SDK_PaletteManager
{
public:
    virtual ~SDK_PaletteManager() = default;
    // Names are UTF-8.
    virtual SDK_Palette* FindOrAddPalette(char const* name) = 0;
    virtual SDK_Palette* AddPalette(char const* name) = 0;
    virtual SDK_ColorID* FindOrAddColor(SDK_Palette* palette, SDK_RGBA const& colour) = 0;
    virtual SDK_ColorID* AddColor(SDK_Palette* palette, SDK_RGBA const& colour) = 0;
    virtual SDK_GradientID* FindOrAddGradient(SDK_Palette* palette, SDK_Gradient const& gradient) = 0;
    virtual SDK_GradientID* AddGradient(SDK_Palette* palette, SDK_Gradient const& gradient) = 0;
    // `pixels`: width x height, row after row.
    virtual SDK_TextureID* AddTexture(SDK_Palette* palette, int width, int height, SDK_RGBA const* pixels, bool tiled)
        = 0;
};

class SDK_Framework
{
public:
    virtual ~SDK_Framework() = default;
    virtual void RegisterDrawingImporter(SDK_DrawingImporter* importer) = 0;
    virtual void UnregisterDrawingImporter(SDK_DrawingImporter* importer) = 0;
    virtual void RegisterMovieImporter(SDK_MovieImporter* importer) = 0;
    virtual void UnregisterMovieImporter(SDK_MovieImporter* importer) = 0;
    virtual SDK_MessageHandler* GetMessageHandler() = 0;
    virtual SDK_PaletteManager* GetPaletteManager() = 0;
};

// Builds the drawings of one file, stroke by stroke. The factory has no
// destructor slot: the program owns it.
class SDK_DrawingFactory
{
public:
    enum StrokeSide : int32_t
    {
        kSide0 = 0,
        kSide1 = 1
    };
    // The line types of the drawing model, 0 to 4.
    enum StrokeStyle : int32_t
    {
        kStyle0 = 0,
        kStyle1 = 1,
        kNoLine = 2,
        kColoredLine = 3,
        kThickLine = 4
    };

    virtual void BeginDrawing() = 0;
    virtual void EndDrawing() = 0;
    virtual void SetCurrentColor(StrokeSide side, SDK_ColorID const* colour) = 0;
    virtual void SetCurrentColor(StrokeSide side, SDK_GradientID const* gradient, SDK_Matrix2x3 const& matrix) = 0;
    virtual void SetCurrentColor(StrokeSide side, SDK_TextureID const* texture, SDK_Matrix2x3 const& matrix) = 0;
    virtual void SetCurrentStrokeStyle(StrokeStyle style) = 0;
    virtual void SetCurrentStrokeColor(SDK_ColorID const* colour) = 0;
    virtual void SetCurrentStrokeWidth(float width) = 0;
    // `onCurve`: the `count` indices into `points` of the on-curve points,
    // increasing.
    virtual SDK_StrokeID* AddStroke(SDK_LayerID* layer, int count, int const* onCurve, SDK_Point* points) = 0;
    virtual SDK_StrokeID* copyStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) = 0;
    virtual int getLayerType(SDK_LayerID* layer) = 0;
    virtual void beginOperations() = 0;
    virtual SDK_LayerID* createLayerAbove(int layerType) = 0;
    virtual void endOperations() = 0;
    virtual SDK_LayerID* getDrawingLayer(int index) = 0;
    virtual int getNumLayer() = 0;
    virtual SDK_StrokeID* getFirstStroke(SDK_LayerID* layer) = 0;
    virtual SDK_StrokeID* getNextStroke(SDK_LayerID* layer, SDK_StrokeID* stroke) = 0;
    virtual SDK_ShaderID* createShaderWith(SDK_ColorID const* colour) = 0;
    virtual SDK_ShaderID* createShaderWith(SDK_GradientID const* gradient, SDK_Matrix2x3 const& matrix) = 0;
    virtual SDK_ShaderID* createShaderWith(SDK_TextureID const* texture, SDK_Matrix2x3 const& matrix) = 0;
    virtual SDK_ShaderID* createEraser() = 0;
    virtual SDK_Framework* GetFramework() = 0;
    virtual double GetModelWidth() = 0;
    virtual double GetRoundingQuantum() = 0;
    virtual bool CancelImport() = 0;
    virtual SDK_box getModelBox() = 0;
    virtual void changeLineStyle(SDK_StrokeID* stroke, StrokeStyle style) = 0;
    virtual void setShader(SDK_StrokeID* stroke, StrokeSide side, SDK_ShaderID* shader) = 0;
    virtual SDK_ShaderID* getCurrentColor(StrokeSide side) = 0;
    virtual void getStrokeData(SDK_StrokeID* stroke) = 0;
    virtual SDK_StrokeID* InsertStroke(SDK_LayerID* layer) = 0;
    virtual void setCurrentShader(StrokeSide side, SDK_ShaderID* shader) = 0;
    virtual SDK_ShaderID* createClipShader() = 0;
    virtual void clearStrokeData() = 0;
    virtual void AppendPoint(SDK_Point const& point, bool onCurve) = 0;
    virtual bool closePath() = 0;
    virtual SDK_ShaderID* createShaderWith(CM_BaseColorObj const* colour, GR_Matrix2x3 const& matrix) = 0;

protected:
    ~SDK_DrawingFactory() = default;
};

// The type of the entry every plug-in exports (with C linkage).
using SDK_ImporterInitFunction = void (*)(SDK_Framework* framework);
