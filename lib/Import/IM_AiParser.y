%{
// The grammar of an Illustrator or FreeHand drawing body: colours, paths,
// gradients, compound paths and layers, acted on by the reader.
#include "IM_AiParser.hpp"
#include "IM_IllustratorAi.h"

#include "CM_Rgba.h"
#include "IM_CMYK.h"

#include <cmath>
#include <cstdint>

int imailex(IMAISTYPE* lval, yyscan_t scanner);

namespace {

void imaierror(yyscan_t, IM_IllustratorAi*, const char*) { }

// The value times 255, truncated; its low eight bits. Numbers are bounded
// by the scanner, so the product fits.
uint8_t imaiByte(double value)
{
    return uint8_t(int64_t(value * 255.0) & 0xFF);
}

IM_CMYK imaiCmyk(double c, double m, double y, double k)
{
    return IM_CMYK(imaiByte(c), imaiByte(m), imaiByte(y), imaiByte(k));
}

CM_Rgba imaiRgb(double r, double g, double b)
{
    return CM_Rgba(imaiByte(r), imaiByte(g), imaiByte(b), 255);
}

void imaiCmykColor(IM_IllustratorAi* reader, IM_IllustratorAi::eColorStyle style, const IM_CMYK& cmyk)
{
    reader->SetColor(style, &cmyk, nullptr);
}

void imaiCmykRgbColor(IM_IllustratorAi* reader, IM_IllustratorAi::eColorStyle style, const IM_CMYK& cmyk,
    const CM_Rgba& rgb)
{
    reader->SetColor(style, &cmyk, &rgb);
}

void imaiRgbColor(IM_IllustratorAi* reader, IM_IllustratorAi::eColorStyle style, const CM_Rgba& rgb)
{
    reader->SetColor(style, &rgb);
}

} // namespace

// Deeper nesting than this fails the file.
#define YYMAXDEPTH 10000
%}

%code requires {
typedef void* yyscan_t;
class IM_IllustratorAi;
}

%define api.pure full
%define api.prefix {imai}
%define api.token.prefix {IMAI_}
%lex-param {yyscan_t scanner}
%parse-param {yyscan_t scanner} {IM_IllustratorAi* reader}

%union {
    double number;
    int text;
}

%token <number> FLOAT
%token <text> PCHAR
%token MOVE_TO LINE_TO_l LINE_TO_L CURVE_TO_c CURVE_TO_C CURVE_TO_v CURVE_TO_y
%token CLOSE_PATH CLOSE CLOSE_S NEW_PATH
%token GRAY_TINT_FILL GRAY_TINT_STROKE FILL_COLOR CONTOUR_COLOR FILL_COLOR_RGB CONTOUR_COLOR_RGB
%token LINE_WIDTH FILL_RULE GROUP UNGROUP BEGIN_GRAD GRAD_DATA
%token BEGIN_LAYER_TAG END_LAYER_TAG BEGIN_LAYER END_LAYER PAGE_TRAILER
%token BAD_NUMBER

%%

layerStart
    : layerInfo layerStart PAGE_TRAILER { YYACCEPT; }
    | %empty
    ;

layerInfo
    : colorInfo
    | bezierInfo
    | NEW_PATH
    | fillRule
    | setLineWidth
    | CLOSE_PATH
    | group
    | junkText
    | layerEnd
    | layerBegin
    ;

layerBegin: BEGIN_LAYER_TAG BEGIN_LAYER ;
layerEnd: END_LAYER END_LAYER_TAG ;

colorInfo
    : FLOAT FLOAT FLOAT FLOAT CONTOUR_COLOR
        { imaiCmykColor(reader, IM_IllustratorAi::kStroke, imaiCmyk($1, $2, $3, $4)); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT CONTOUR_COLOR
        { const double t = 1.0 - $6;
          imaiCmykColor(reader, IM_IllustratorAi::kStroke, imaiCmyk($1 * t, $2 * t, $3 * t, $4 * t)); }
    | FLOAT FLOAT FLOAT FLOAT FILL_COLOR
        { imaiCmykColor(reader, IM_IllustratorAi::kFill, imaiCmyk($1, $2, $3, $4)); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FILL_COLOR
        { const double t = 1.0 - $6;
          imaiCmykColor(reader, IM_IllustratorAi::kFill, imaiCmyk($1 * t, $2 * t, $3 * t, $4 * t)); }
    | FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FILL_COLOR_RGB
        { imaiCmykRgbColor(reader, IM_IllustratorAi::kFill, imaiCmyk($1, $2, $3, $4), imaiRgb($5, $6, $7)); }
    | FLOAT FLOAT FLOAT FILL_COLOR_RGB
        { imaiRgbColor(reader, IM_IllustratorAi::kFill, imaiRgb($1, $2, $3)); }
    | FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CONTOUR_COLOR_RGB
        { imaiCmykRgbColor(reader, IM_IllustratorAi::kStroke, imaiCmyk($1, $2, $3, $4), imaiRgb($5, $6, $7)); }
    | FLOAT FLOAT FLOAT CONTOUR_COLOR_RGB
        { imaiRgbColor(reader, IM_IllustratorAi::kStroke, imaiRgb($1, $2, $3)); }
    | FLOAT GRAY_TINT_FILL
        { imaiCmykColor(reader, IM_IllustratorAi::kFill, imaiCmyk(0.0, 0.0, 0.0, 1.0 - $1)); }
    | FLOAT GRAY_TINT_STROKE
        { imaiCmykColor(reader, IM_IllustratorAi::kStroke, imaiCmyk(0.0, 0.0, 0.0, 1.0 - $1)); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FLOAT FILL_COLOR
        { imaiCmykColor(reader, IM_IllustratorAi::kFill, imaiCmyk($1, $2, $3, $4)); }
    | FLOAT FLOAT FLOAT FLOAT PCHAR FLOAT FLOAT CONTOUR_COLOR
        { imaiCmykColor(reader, IM_IllustratorAi::kStroke, imaiCmyk($1, $2, $3, $4)); }
    ;

bezierInfo
    : FLOAT FLOAT MOVE_TO { reader->StartPath($1, $2); } points gradient close
    ;

gradient
    : BEGIN_GRAD gradientdata
    | %empty
    ;

gradientdata
    : FLOAT PCHAR FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT GRAD_DATA
        { reader->ProcessGradient(reader->Text($2), $3, $4, $5, $6, $7, $8, $9, $10, $11, $12); }
    ;

close
    : CLOSE { reader->SetLineType(4); reader->AddCurveToList(true, false); }
    | CLOSE_S { reader->SetLineType(4); reader->AddCurveToList(false, false); }
    | CLOSE_PATH { reader->SetLineType(0); reader->AddCurveToList(true, false); }
    | NEW_PATH
    ;

points
    : points bezierPoint
    | points rectPoint
    | %empty
    ;

bezierPoint
    : FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CURVE_TO_c
        { reader->InsertPointIntoPath($1, $2, false); reader->InsertPointIntoPath($3, $4, false);
          reader->InsertPointIntoPath($5, $6, true); }
    | FLOAT FLOAT LINE_TO_l { reader->InsertPointIntoPath($1, $2, true); }
    | FLOAT FLOAT FLOAT FLOAT CURVE_TO_v
        { reader->RepeatPointOnPath(false); reader->InsertPointIntoPath($1, $2, false);
          reader->InsertPointIntoPath($3, $4, true); }
    | FLOAT FLOAT FLOAT FLOAT CURVE_TO_y
        { reader->InsertPointIntoPath($1, $2, false); reader->InsertPointIntoPath($3, $4, false);
          reader->InsertPointIntoPath($3, $4, true); }
    ;

rectPoint
    : FLOAT FLOAT FLOAT FLOAT FLOAT FLOAT CURVE_TO_C
        { reader->InsertPointIntoPath($1, $2, false); reader->InsertPointIntoPath($3, $4, false);
          reader->InsertPointIntoPath($5, $6, true); }
    | FLOAT FLOAT LINE_TO_L { reader->InsertPointIntoPath($1, $2, true); }
    ;

setLineWidth: FLOAT LINE_WIDTH { reader->SetLineWidth(4.5 * $1); } ;
fillRule: FLOAT FILL_RULE ;
group
    : GROUP { reader->SetCompound(true); }
    | UNGROUP { reader->SetCompound(false); }
    ;
junkText: PCHAR ;

%%
