#pragma once

#include "AS_CellIterator.h"
#include "GR_BezierPath2d.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"
#include "UT_SharedPtr.h"
#include "UT_String.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAnimationSetObj;
struct CM_Rgba;
class GR_Color;
class GR_VectorDrawingObj;
class IM_CMYK;
class IM_ColorPalette;
class IM_FileToken;
class PL_FileSpec;
class UT_Progress;
class UT_UndoRedoManager;

// Turns Illustrator (versions 5 to 8) and FreeHand files, PostScript text,
// into vector drawings: one drawing per file, each in a new cell of the
// cursor's column, frame after frame. The files are only tokenised, never
// run as PostScript. Their colours meet in one "Illustrator" palette. PDF
// files go to the importer plug-in that claims them.
class IM_IllustratorAi
{
public:
    enum eFileType : int32_t
    {
        kNotRecognised = 0,
        kIllustrator = 1,
        kFreeHand = 2
    };
    enum eColorStyle : int32_t
    {
        kStroke = 1,
        kFill = 2
    };

    // File coordinates (x, y) become ((x - kOriginX) x kScale, (y - kOriginY) x kScale).
    static constexpr double kOriginX = 308.5;
    static constexpr double kOriginY = 394.5;
    static constexpr double kScale = 4.8;
    // A drawing body larger than this, or holding more painted paths, fails
    // its file: the import must stay within memory.
    static constexpr long long kMaxBodyBytes = 16ll << 20;
    static constexpr size_t kMaxCurves = 100000;

    // The list is referred to, not copied. Without an animation set the
    // reader is not usable.
    IM_IllustratorAi(const AS_CellIterator& cursor, const std::vector<PL_FileSpec>& files, CAnimationSetObj* set);
    virtual ~IM_IllustratorAi();
    IM_IllustratorAi(const IM_IllustratorAi&) = delete;
    IM_IllustratorAi& operator=(const IM_IllustratorAi&) = delete;

    bool IsUsable() const { return m_usable; }
    // Imports every file; the number of files that gave drawings. With
    // `undoMark` the whole import is one undo step.
    int Import(bool undoMark, UT_Progress* progress);

    // Reads one Illustrator or FreeHand file into a drawing; null, the
    // warning given, when it cannot be read.
    std::unique_ptr<GR_VectorDrawingObj> ReadDrawing(const PL_FileSpec& file);
    // Whether the file's first line holds "%PDF".
    static bool IsPdfFile(const PL_FileSpec& file);

    // What the grammar does.
    void SetColor(eColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba);
    void SetColor(eColorStyle style, const CM_Rgba* rgba);
    void StartPath(double x, double y);
    void InsertPointIntoPath(double x, double y, bool onCurve);
    void RepeatPointOnPath(bool onCurve);
    void AddCurveToList(bool fill, bool);
    void ProcessGradient(const std::string& name, double x, double y, double angle, double length, double a, double b,
        double c, double d, double tx, double ty);
    void SetLineType(int type);
    void SetLineWidth(double thickness);
    void SetCompound(bool compound) { m_compound = compound; }
    // Keeps each distinct text once, in the order met.
    void AddErrorMsg(const UT_String& text);

    // Texts of parenthesised tokens, by the index the scanner hands on.
    int KeepText(std::string text);
    const std::string& Text(int index) const;
    bool IsTooLarge() const { return m_curves.size() >= kMaxCurves; }

    const std::vector<UT_String>& GetErrors() const { return m_errors; }
    const GR_LineStyle& GetLineStyle() const { return m_lineStyle; }
    const UT_SharedPtr<GR_Color>& GetFillColor() const { return m_fill; }
    IM_ColorPalette* GetPalette() const { return m_palette.get(); }

private:
    struct Curve
    {
        GR_StrokeData m_stroke;
        bool m_compound = false;
        std::unique_ptr<GR_StrokeData> m_closing;
    };

    eFileType ReadHeaderTokens(IM_FileToken& tokens, const PL_FileSpec& file);
    bool ExtractGradientInfo(const std::string& name);
    // Runs the scanner and grammar over the body; 0 on success.
    int Parse(std::string& body);
    std::unique_ptr<GR_VectorDrawingObj> InsertIntoDrawing();
    bool ImportPdf(const PL_FileSpec& file, UT_Progress* progress);
    void ShowErrors() const;

    const std::vector<PL_FileSpec>& m_files;
    FILE* m_file = nullptr;
    std::unique_ptr<IM_FileToken> m_tokens;
    CAnimationSetObj* m_set = nullptr;
    AS_CellIterator m_cursor;
    bool m_usable = false;
    UT_String m_undoLabel;
    std::unique_ptr<IM_ColorPalette> m_palette;
    GR_LineStyle m_lineStyle;
    UT_SharedPtr<GR_Color> m_fill;
    bool m_compound = false;
    GR_BezierPath2d m_path;
    std::vector<Curve> m_curves;
    std::vector<UT_String> m_errors;
    std::vector<std::string> m_texts;
    char m_endOfLine = '\n';
};
