/*
 * Tests the reading of Illustrator and FreeHand drawings, from the line and number scanner up to a
 * whole import into the cells of a scene. Most tests wrap a few drawing operators in a small
 * generated file, read it with ReadDrawing and inspect the strokes, layers and colours that come
 * back. Others go through Import or the drawing factory and check frames, palettes, undo and the
 * messages shown. The fixture's reader keeps its palette, line style and fill colour after a read,
 * which some tests examine.
 */
#include "IM_IllustratorAi.h"

#include "IM_ColorPalette.h"
#include "IM_DrawingFactoryImpl.h"
#include "IM_FileToken.h"
#include "IM_ImportTestSupport.h"

#include "CM_Color.h"
#include "CM_Palette.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "PL_FilePath.h"
#include "UT_UndoRedoManager.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The creator line used unless a test gives another; its version, 8.0, is one the reader accepts.
const char* const kAiCreator = "%%Creator: Adobe Illustrator(TM) 8.0";

// A small Illustrator file around a drawing body, lines ended by `eol`.
std::string AiFile(const std::string& body, const std::string& setup = "", const std::string& creator = kAiCreator,
    const std::string& eol = "\n", bool trailer = true)
{
    // The `eol` applies to the lines put together here; line ends already inside `body` or `setup`
    // stay as they are. An empty `setup` leaves a blank line.
    std::string text;
    for (const std::string& line : {std::string("%!PS-Adobe-3.0"), creator, std::string("%%BoundingBox: 0 0 612 792"),
             std::string("%%EndComments"), std::string("%%BeginSetup"), setup, std::string("%%EndSetup"),
             std::string("%AI5_BeginLayer"), std::string("0 1 0 1 0 0 0 0 79 128 255 0 50 Lb"),
             std::string("(Layer 1) Ln"), body, std::string("LB"), std::string("%AI5_EndLayer--")})
        text += line + eol;
    // Without these closing lines the reader rejects the file, which one of the bad bodies below
    // relies on.
    if (trailer)
        text += "%%PageTrailer" + eol + "%%Trailer" + eol + "%%EOF" + eol;
    return text;
}

// Three points of an open path, left unpainted: each test appends the paint operator it needs.
const std::string kAiTriangle = "100 100 m\n200 100 l\n200 200 l\n";

GR_Point2d AiPoint(double x, double y)
{
    return GR_Point2d((x - 308.5) * 4.8, (y - 394.5) * 4.8);
}

// The drawing keeps its points on a grid of 1/1024.
bool AiNear(const GR_Point2d& a, const GR_Point2d& b)
{
    // One grid step is about 0.00098, so a tolerance of 0.001 accepts a coordinate moved by up to
    // a whole step.
    return std::fabs(a.m_x - b.m_x) < 1e-3 && std::fabs(a.m_y - b.m_y) < 1e-3;
}

class ImportIllustrator : public ImportCellWorld
{
protected:
    // Writes the bytes to a file and returns its path in the form the reader takes.
    PL_FileSpec File(const std::string& name, const std::string& bytes)
    {
        return PL_FileSpec(UT_String(Write(name, bytes).c_str()));
    }

    // Reads a drawing without placing it in a cell, so the test owns the result; null means the
    // file was refused.
    std::unique_ptr<GR_VectorDrawingObj> Read(const std::string& bytes, const char* name = "drawing.ai")
    {
        return m_reader.ReadDrawing(File(name, bytes));
    }

    // Gives an empty string when nothing was reported, since back() on an empty vector is
    // undefined.
    std::string LastMessage() const { return m_messages.m_texts.empty() ? "" : m_messages.m_texts.back(); }

    // Must stay declared before m_reader, whose initialiser uses it. The reader sees later changes
    // to this list, so tests fill it just before calling Import.
    std::vector<PL_FileSpec> m_files;
    IM_IllustratorAi m_reader {Cells(0, 0), m_files, &m_set};
};

TEST_F(ImportIllustrator, HeaderNamesTheProgramAndVersion)
{
    // A file and a part of the message it must cause; an empty warning means the file must be
    // read.
    struct Case
    {
        std::string text;
        std::string warning;
    };
    const std::string name = "drawing.ai";
    // Versions 5.5 and 8.0 are read, 3.2 and 9.0 are refused. In \"(TM 8.0)\" the number stands
    // inside the parentheses and does not count as a version. The FreeHand file is read without a
    // layer, while an Illustrator file with the same body is refused for lacking one.
    const Case cases[] = {
        {AiFile(kAiTriangle + "f\n"), ""},
        {AiFile(kAiTriangle + "f\n", "", "%%Creator: Adobe Illustrator(R) 5.5"), ""},
        {AiFile(kAiTriangle + "f\n", "", "%%Creator: Adobe Illustrator(R) 9.0"),
            "was saved by a version of Illustrator that cannot be imported"},
        {AiFile(kAiTriangle + "f\n", "", "%%Creator: Adobe Illustrator 3.2"),
            "was saved by a version of Illustrator that cannot be imported"},
        {AiFile(kAiTriangle + "f\n", "", "%%Creator: Adobe Illustrator(TM 8.0)"), "version of the file"},
        {AiFile(kAiTriangle + "f\n", "", "%%Creator: Some Editor 8.0"),
            name + ": \"" + name + "\" was made neither by Illustrator nor by FreeHand."},
        {"%!PS\n" + AiFile(kAiTriangle + "f\n"), "is not an Illustrator or FreeHand file"},
        {"%!PS-Adobe-3.0\n%%EndSetup\n", "is not an Illustrator or FreeHand file"},
        {"%!PS-Adobe-3.0\n%%Creator: FreeHand 8.0\n" + kAiTriangle + "f\n", "has no end of its setup part"},
        {"%!PS-Adobe-3.0\n%%Creator: FreeHand 8.0\n%%EndSetup\n" + kAiTriangle + "f\n%%PageTrailer\n", ""},
        {"%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator 6.0\n%%EndSetup\n" + kAiTriangle + "f\n%%PageTrailer\n",
            "has no layer"},
    };
    for (const Case& c : cases) {
        // Drops the messages of the previous case, so that LastMessage can only return one from
        // this case.
        m_messages.m_texts.clear();
        const bool read = Read(c.text, name.c_str()) != nullptr;
        EXPECT_EQ(read, c.warning.empty()) << c.text;
        if (!c.warning.empty())
            EXPECT_NE(LastMessage().find(c.warning), std::string::npos) << LastMessage();
    }
}

TEST_F(ImportIllustrator, FilledPathGetsInvisibleClosingStrokeInOneLayer)
{
    const auto drawing = Read(AiFile("0.5 g\n1 w\n" + kAiTriangle + "f\n"));
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetLayerCount(), 1u);
    EXPECT_EQ(drawing->GetLayerAt(0)->GetLayerType(), GR_Layer::kVectorFileImport);
    // Grey 0.5 is black ink 127: its colour is the palette's first.
    const CM_Palette* palette = m_reader.GetPalette()->GetPalette();
    // Ink 127 leaves 255 - 127 = 128 in each channel, the grey expected below.
    ASSERT_EQ(palette->GetColorCount(), 1u);
    const auto* grey = dynamic_cast<const CM_Color*>(palette->GetColorAt(0));
    EXPECT_EQ(grey->GetColor(palette->GetCurrentStyleId()), CM_Rgba(128, 128, 128, 255));
    EXPECT_EQ(grey->GetName().utf8(), "1");
    // A width of 1 in the file becomes 4.5 here, which is not the factor of 4.8 applied to points.
    EXPECT_EQ(m_reader.GetLineStyle().GetRawThickness(), 4.5f);

    const std::vector<GR_VectorStroke*> strokes = Strokes(*drawing);
    // The fill needs a closed outline, so the open path of three points is joined by a second
    // stroke from its end back to its start.
    ASSERT_EQ(strokes.size(), 2u);
    bool sawPath = false;
    bool sawClosing = false;
    for (GR_VectorStroke* stroke : strokes) {
        EXPECT_EQ(stroke->GetLineStyle().GetLineType(), GR_LineStyle::kType0);
        const GR_BezierPath2d& path = stroke->GetPath();
        const GR_Point2d from = path.GetFromPoint();
        const GR_Point2d to = path.GetToPoint();
        // Two points mark the closing stroke, as the drawn path has three. Either stroke may run
        // in either direction, so both orders of its ends are accepted.
        const bool closing = path.GetNumPoints() == 2;
        const bool ends = closing ? (AiNear(from, AiPoint(200, 200)) && AiNear(to, AiPoint(100, 100)))
                || (AiNear(to, AiPoint(200, 200)) && AiNear(from, AiPoint(100, 100)))
                                  : (AiNear(from, AiPoint(100, 100)) || AiNear(to, AiPoint(100, 100)));
        EXPECT_TRUE(ends);
        (closing ? sawClosing : sawPath) = true;
        // Which side faces the inside depends on the direction of the stroke, so a colour on
        // either side counts as filled.
        const bool filled = stroke->GetColor(GR_VectorStroke::Side0) || stroke->GetColor(GR_VectorStroke::Side1);
        EXPECT_TRUE(filled);
    }
    EXPECT_TRUE(sawPath && sawClosing);
}

TEST_F(ImportIllustrator, PaintOperatorsDecideLineAndFill)
{
    // A paint operator with the layers, line type and fill it must produce from the same path,
    // colours and width.
    struct Case
    {
        const char* paint;
        unsigned layers;
        GR_LineStyle::LineType line;
        bool filled;
    };
    // The path ended by \"n\" is dropped and leaves no layer. \"S\" draws the line alone, \"b\"
    // draws and fills, and \"F\" fills with the invisible line type.
    const Case cases[] = {
        {"n", 0, GR_LineStyle::kType0, false},
        {"S", 1, GR_LineStyle::kThickLine, false},
        {"b", 1, GR_LineStyle::kThickLine, true},
        {"F", 1, GR_LineStyle::kType0, true},
    };
    for (const Case& c : cases) {
        const auto drawing = Read(AiFile("0 0 1 0 k\n0 0 0 1 K\n2 w\n" + kAiTriangle + c.paint + "\n"));
        ASSERT_NE(drawing, nullptr) << c.paint;
        ASSERT_EQ(drawing->GetLayerCount(), c.layers) << c.paint;
        if (c.layers == 0)
            continue;
        bool visible = false;
        bool filled = false;
        for (GR_VectorStroke* stroke : Strokes(*drawing)) {
            // One stroke of the expected type is enough, and likewise one filled side; the strokes
            // need not all agree.
            visible = visible || stroke->GetLineStyle().GetLineType() == c.line;
            filled = filled || stroke->GetColor(GR_VectorStroke::Side0) || stroke->GetColor(GR_VectorStroke::Side1);
        }
        EXPECT_TRUE(visible) << c.paint;
        EXPECT_EQ(filled, c.filled) << c.paint;
    }
}

TEST_F(ImportIllustrator, CompoundPathsShareTheLayerBeforeThem)
{
    // Makes a filled square of side 20 from its left edge. square(40) spans 40 to 60, so the
    // squares at 0, 40, 80 and 120 never touch.
    auto square = [](int x) {
        const std::string a = std::to_string(x);
        const std::string b = std::to_string(x + 20);
        return "0 0 1 0 k\n" + a + " 0 m\n" + b + " 0 l\n" + b + " 20 l\n" + a + " 20 l\nf\n";
    };
    const auto drawing = Read(AiFile(square(0) + "*u\n" + square(40) + square(80) + "*U\n" + square(120)));
    ASSERT_NE(drawing, nullptr);
    // Four squares, two of them between the compound marks, end in two layers. The count alone is
    // checked, not which squares share a layer.
    EXPECT_EQ(drawing->GetLayerCount(), 2u);
}

TEST_F(ImportIllustrator, GradientIsReadFromTheSetup)
{
    // The three stops give their colours in different forms: a grey of 0, the inks 0 1 1 0, and
    // inks followed by the RGB values 0 0 1. In the last one the RGB part decides, as the stop
    // comes out blue although its inks are all 0. The last number of a stop is its position in
    // percent.
    const std::string setup = "%AI5_BeginGradient: (Ramp)\n(Ramp) 0 3 Bd\n[\n0 0 50 100 %_Bs\n"
                              "0 1 1 0 1 50 50 %_Bs\n0 0 0 0 0 0 1 2 50 0 %_Bs\nBD\n%AI5_EndGradient\n";
    const auto drawing = Read(AiFile(kAiTriangle + "Bb\n2 (Ramp) 100 100 0 50 1 0 0 1 0 0 Bg\nf\n", setup));
    ASSERT_NE(drawing, nullptr);
    // The map's key keeps the parentheses of the file, so a lookup for the bare name would be a
    // different key.
    const IM_GradientContainer* gradient = m_reader.GetPalette()->GetContainerFromMap(UT_String("(Ramp)"));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->m_type, IM_GradientContainer::kLinear);
    ASSERT_EQ(gradient->m_stops.size(), 3u);
    // Stops stay in the order of the file, which here starts with black at 100 and ends with blue
    // at 0.
    EXPECT_EQ(gradient->m_stops[0].m_color, CM_Rgba(0, 0, 0, 255));
    EXPECT_EQ(gradient->m_stops[1].m_color, CM_Rgba(255, 0, 0, 255));
    EXPECT_EQ(gradient->m_stops[2].m_color, CM_Rgba(0, 0, 255, 255));
    // Position 50 of 100 is stored as the fraction 0.5.
    EXPECT_EQ(gradient->m_stops[1].m_position, 0.5);
    // The fill is a gradient colour of the palette.
    const UT_SharedPtr<GR_Color>& fill = m_reader.GetFillColor();
    ASSERT_TRUE(fill);
    const auto* colour
        = dynamic_cast<const CM_Color*>(m_reader.GetPalette()->GetPalette()->GetColor(fill->GetColorID()));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColorType(), CM_Color::kLinearGradient);
    // An unknown gradient leaves the fill as it was.
    ASSERT_NE(Read(AiFile(kAiTriangle + "Bb\n2 (None) 100 100 0 50 1 0 0 1 0 0 Bg\nf\n", setup)), nullptr);
    EXPECT_EQ(m_reader.GetFillColor()->GetColorID(), fill->GetColorID());
}

TEST_F(ImportIllustrator, BadBodiesFailTheFileWithOneError)
{
    // 12000 operators overrun the reader's stack, while the 5000 at the end of this test fit. Each
    // line has 6 characters, so 6 * 5000 characters cut the text exactly between two lines.
    std::string deep;
    for (int i = 0; i < 12000; ++i)
        deep += "0.5 g\n";
    // A number of 400 digits is beyond the range of a double, which ends near 1.8e308.
    const std::string huge(400, '9');
    const std::string full = AiFile(kAiTriangle + "f\n");
    // In order: no trailer, too many operators, a number too large, a coordinate too far out,
    // operands before an \"f\" that takes none, a file cut off inside the path, and one cut off
    // within the trailer mark itself.
    const std::vector<std::string> bodies = {
        AiFile(kAiTriangle + "f\n", "", kAiCreator, "\n", false),
        AiFile(deep),
        AiFile(huge + " g\n"),
        AiFile("2000000 100 m\n200 100 l\n200 200 l\nf\n"),
        AiFile("100 100 m\n200 100 l\n1 2 3 f\n"),
        full.substr(0, full.find("200 200 l")),
        full.substr(0, full.find("%%PageTrailer") + 3),
    };
    for (const std::string& body : bodies) {
        m_messages.m_texts.clear();
        EXPECT_EQ(Read(body), nullptr) << body.substr(0, 400);
        // Exactly one message is expected, so a failure deep in the body must not be reported
        // again on the way out.
        ASSERT_EQ(m_messages.m_texts.size(), 1u);
        EXPECT_NE(LastMessage().find("could not be read"), std::string::npos) << LastMessage();
    }
    // Many items within the stack's bound are fine.
    EXPECT_NE(Read(AiFile(deep.substr(0, 6 * 5000))), nullptr);
}

TEST_F(ImportIllustrator, LineEndsAndLongLinesAreRead)
{
    // At 601 characters this is longer than the 511 that the scanner returns at once. The rest of
    // the comment arrives without its leading percent sign and must still not be taken for
    // operators.
    const std::string longComment = "%" + std::string(600, 'x');
    for (const std::string& eol : {"\n", "\r", "\r\n"}) {
        std::string body = "0.2 g\n" + kAiTriangle + longComment + "\nf\n";
        std::string text = AiFile(body, longComment);
        // The body carries its own newlines, which the `eol` argument of AiFile would not reach,
        // so the whole text is converted instead.
        if (eol != "\n") {
            std::string converted;
            for (char c : text)
                converted += c == '\n' ? eol : std::string(1, c);
            text = converted;
        }
        const auto drawing = Read(text);
        // The line end is printed as a number, 13 or 10, because the character itself would not
        // show in the output.
        ASSERT_NE(drawing, nullptr) << int(eol[0]) << " " << LastMessage();
        EXPECT_EQ(drawing->GetLayerCount(), 1u);
    }
}

TEST_F(ImportIllustrator, FileTokenReadsLinesInPieces)
{
    const std::string path = Write("lines.txt", "ab\r\ncd\ref\n" + std::string(600, 'x') + "\ntok here");
    // Binary mode keeps the line ends untouched, so the offsets checked below are byte positions
    // in the file.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    IM_FileToken tokens(file);
    EXPECT_EQ(tokens.GetEndOfLine(), '\n');
    struct Step
    {
        std::string line;
        long long next;
    };
    // Each step gives a line with its line end and the offset after it. The four bytes of
    // \"ab\\r\\n\" lead to 4, and \"cd\\r\" to 7. The 600 letters starting at 10 come as 511, up
    // to 521, and then 89 with the newline, up to 611; the last 8 bytes end at 619 without a line
    // end.
    const Step steps[] = {{"ab\r\n", 4}, {"cd\r", 7}, {"ef\n", 10}, {std::string(511, 'x'), 521},
        {std::string(89, 'x') + "\n", 611}, {"tok here", 619}};
    long long at = 0;
    for (const Step& step : steps) {
        std::string line;
        long long next = -1;
        ASSERT_TRUE(tokens.GetLine(&at, line, &next));
        EXPECT_EQ(line, step.line);
        EXPECT_EQ(next, step.next);
        at = next;
    }
    std::string line;
    // At the end of the file GetLine fails, and the next offset may be left out by passing null.
    EXPECT_FALSE(tokens.GetLine(&at, line, nullptr));
    long long found = 0;
    const long long start = 0;
    EXPECT_TRUE(tokens.GetTokenPosition("here", &found, &start));
    // The last line starts at 611 and \"here\" is its fifth character, so it is found at 615.
    EXPECT_EQ(found, 615);
    EXPECT_FALSE(tokens.GetTokenPosition("absent", &found, &start));
    std::fclose(file);

    float values[3] = {};
    // Text between the given brackets is skipped, so 9.0 is passed over, and the dash after 8.5
    // does not spoil the number.
    EXPECT_TRUE(IM_FileToken::GetFloatFromString("Illustrator(TM 9.0) 8.5-", 1, values, '(', ')'));
    EXPECT_EQ(values[0], 8.5f);
    EXPECT_TRUE(IM_FileToken::GetFloatFromString("a -1.5 2e1 (3) 4", 3, values, '(', ')'));
    EXPECT_EQ(values[0], -1.5f);
    EXPECT_EQ(values[1], 20.0f);
    EXPECT_EQ(values[2], 4.0f);
    // The bracket is never closed, so just the 1 before it counts and the three numbers asked for
    // are not found.
    EXPECT_FALSE(IM_FileToken::GetFloatFromString("1 (2 3", 3, values, '(', ')'));

    const std::string crOnly = Write("cr.txt", "a\rb\r");
    file = std::fopen(crOnly.c_str(), "rb");
    EXPECT_EQ(IM_FileToken(file).GetEndOfLine(), '\r');
    std::fclose(file);
}

TEST_F(ImportIllustrator, SkippedContentIsListedInOneWarning)
{
    // A raster block and a text block stand before the triangle. Both are passed over, and the
    // path after them must still be drawn.
    m_files = {File("art.ai",
        AiFile("%AI5_BeginRaster\n[1 0 0 1 0 0] 4 4 0 Xh\n%%BeginData: 16\nXI\n%%EndData\n%AI5_EndRaster\n"
               "0 To\n1 Tr\nTx\n"
            + kAiTriangle + "f\n"))};
    EXPECT_EQ(m_reader.Import(false, nullptr), 1);
    ASSERT_EQ(m_messages.m_texts.size(), 1u);
    EXPECT_EQ(m_messages.m_titles[0], "Import");
    // Each kind of skipped content is one entry in a single message, and entries end in a carriage
    // return.
    EXPECT_EQ(m_messages.m_texts[0], "These parts of the file were left out:\r- Raster Objects\r- Text\r");
}

TEST_F(ImportIllustrator, FilesFillConsecutiveFramesAsOneUndoStep)
{
    const std::vector<std::string> before = Shown(kInk);
    // The middle file cannot be read. It must not leave a gap, so the third file lands in the
    // second frame and the import counts 2.
    m_files = {File("a.ai", AiFile("1 0 0 0 k\n" + kAiTriangle + "f\n")), File("b.ai", "not a drawing"),
        File("c.ai", AiFile("0 1 0 0 k\n" + kAiTriangle + "f\n"))};
    EXPECT_EQ(m_reader.Import(true, nullptr), 2);
    ASSERT_NE(DrawingAt(0), nullptr);
    ASSERT_NE(DrawingAt(1), nullptr);
    EXPECT_EQ(DrawingAt(0)->GetLayerCount(), 1u);
    EXPECT_EQ(DrawingAt(1)->GetLayerCount(), 1u);
    const std::vector<std::string> after = Shown(kInk, 12);
    // Without its first two entries the row matches what was there before, so the old drawings
    // moved along by two and were not overwritten.
    EXPECT_EQ(std::vector<std::string>(after.begin() + 2, after.end()), before);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Illustrator File");
    CM_PaletteList* list = m_set.GetCurrentPaletteList();
    ASSERT_NE(list->GetPaletteByName(UT_String("Illustrator")), nullptr);
    // One ink colour from each of the two readable files, both collected in the same palette.
    EXPECT_EQ(list->GetPaletteByName(UT_String("Illustrator"))->GetColorCount(), 2u);
    // A single undo takes back both frames and the palette.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Shown(kInk), before);
    EXPECT_EQ(list->GetPaletteByName(UT_String("Illustrator")), nullptr);
}

TEST_F(ImportIllustrator, PdfWithoutPluginIsReportedAndNothingStays)
{
    // The reader recognises a PDF and reports it by message; the import counts 0 files and leaves
    // no empty palette in the list.
    m_files = {File("doc.pdf", "%PDF-1.4\n%%EOF\n")};
    EXPECT_EQ(m_reader.Import(false, nullptr), 0);
    EXPECT_NE(LastMessage().find("is a PDF file, and no installed plug-in imports PDF files"), std::string::npos)
        << LastMessage();
    EXPECT_EQ(m_set.GetCurrentPaletteList()->GetPaletteByName(UT_String("Illustrator")), nullptr);
}

TEST_F(ImportIllustrator, PdfContentGoesToThePluginClaimingTheExtension)
{
    // The test plug-in claims "AI": a PDF saved as ".ai" goes to it, and
    // what it left out heads the report.
    UT_String errors;
    // The content decides here: the name ends in \".ai\", but the file starts as a PDF and so goes
    // to the plug-in.
    EXPECT_TRUE(IM_DrawingFactoryImpl::ImportDrawingsFromList(
        Cells(0, 0), {File("doc.ai", "%PDF-1.4\nsquare\n")}, &m_set, errors, nullptr));
    ASSERT_NE(DrawingAt(0), nullptr);
    EXPECT_EQ(DrawingAt(0)->GetLayerCount(), 1u);
    EXPECT_NE(m_set.GetCurrentPaletteList()->GetPaletteByName(UT_String("Plug")), nullptr);
    EXPECT_EQ(errors.utf8(),
        "Some content of the imported files is not supported and was left out:\n"
        "These features are not supported:\nText\nDashed lines\n\n");
}

TEST_F(ImportIllustrator, UpperCaseAiFilesGoToTheReaderNotThePlugin)
{
    // The plug-in claims the same extension, yet a file with Illustrator content must reach the
    // built-in reader, whatever the case of its extension. An empty error text shows that nothing
    // was reported as left out.
    UT_String errors;
    EXPECT_TRUE(IM_DrawingFactoryImpl::ImportDrawingsFromList(
        Cells(0, 0), {File("art.AI", AiFile("0.2 g\n" + kAiTriangle + "f\n"))}, &m_set, errors, nullptr));
    EXPECT_TRUE(errors.empty()) << errors.utf8();
    ASSERT_NE(DrawingAt(0), nullptr);
    EXPECT_EQ(DrawingAt(0)->GetLayerCount(), 1u);
}

} // namespace
