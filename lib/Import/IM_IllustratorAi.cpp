/*
 * Turns Illustrator and FreeHand files into vector drawings placed in successive frames, and
 * passes PDF files to a plug-in. For each other file the header is checked, the body is read
 * whole, and the scanner and parser run over it with this object as their context. The path,
 * colour and gradient methods update the current path, line style and fill, which AddCurveToList
 * copies into a list of curves; after a good parse that list becomes a drawing. Colours go into
 * one palette shared by the whole import.
 */
#include "IM_IllustratorAi.h"

#include "IM_AiParser.hpp"
#include "IM_AiScanner.hpp"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CGraphicOps.h"
#include "CM_PaletteList.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_VectorDrawingObj.h"
#include "IM_AiScanError.h"
#include "IM_CMYK.h"
#include "IM_ColorPalette.h"
#include "IM_DrawingFactoryImpl.h"
#include "IM_FileToken.h"
#include "IM_FrameworkImpl.h"
#include "IM_Strings.h"
#include "PL_FilePath.h"
#include "UT_Command.h"
#include "UT_FormatMessage.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

struct ImaiFileCloser
{
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using ImaiFile = std::unique_ptr<FILE, ImaiFileCloser>;

ImaiFile imaiOpen(const PL_FileSpec& file)
{
    const std::string path = file.GetUTF8Path();
    return ImaiFile(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
}

void imaiWarn(const char* id, const PL_FileSpec& file)
{
    UT_WarningMessage(UT_FormatMessage(IM_LoadString(id), file.GetName(true)));
}

uint8_t imaiStopByte(double value)
{
    return uint8_t(int64_t(value * 255.0) & 0xFF);
}

// Numbers of a gradient stop are bounded like those of the body.
bool imaiSaneNumbers(const float* values, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        if (!std::isfinite(values[i]) || std::fabs(values[i]) > 1.0e6f)
            return false;
    return true;
}

// The integer starting the fourth blank-separated field from the line's end.
bool imaiStopStyle(const std::string& line, int& style)
{
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;)
        fields.push_back(word);
    if (fields.size() < 4)
        return false;
    // In "0.3 0 50 100 Bs" the fourth field from the end is "0", the style. Counting from the end
    // works for each style, although the number of colour values in front differs.
    const std::string& field = fields[fields.size() - 4];
    return std::from_chars(field.data(), field.data() + field.size(), style).ec == std::errc();
}

} // namespace

IM_IllustratorAi::IM_IllustratorAi(
    const AS_CellIterator& cursor, const std::vector<PL_FileSpec>& files, CAnimationSetObj* set)
    : m_files(files)
    , m_set(set)
    , m_cursor(cursor)
    , m_undoLabel(IM_LoadString("IDS_IM_ILLUSTRATOR_IMPORT"))
    , m_lineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f)
{
    m_lineStyle.SetLineType(GR_LineStyle::kThickLine);
    CM_PaletteList* list = m_set ? m_set->GetCurrentPaletteList() : nullptr;
    // m_palette stays null here, and m_set may be null too; Import and ReadDrawing test m_usable
    // before they go on to use either.
    if (!list)
        return;
    m_palette = std::make_unique<IM_ColorPalette>(
        IM_LoadString("IDS_IM_ILLUSTRATOR"), list, m_set->GetUndoRedoManager(), nullptr);
    m_usable = m_palette->GetPalette() != nullptr;
}

IM_IllustratorAi::~IM_IllustratorAi() = default;

bool IM_IllustratorAi::IsPdfFile(const PL_FileSpec& file)
{
    ImaiFile handle = imaiOpen(file);
    if (!handle)
        return false;
    IM_FileToken tokens(handle.get());
    const long long start = 0;
    std::string line;
    long long next = 0;
    // The content decides, not the extension: an ".ai" file whose first line holds "%PDF" is
    // treated as a PDF. A file that cannot be opened counts as no PDF and then yields no drawing
    // in ReadDrawing.
    return tokens.GetLine(&start, line, &next) && line.find("%PDF") != std::string::npos;
}

int IM_IllustratorAi::Import(bool undoMark, UT_Progress* progress)
{
    if (!m_usable)
        return 0;
    UT_UndoRedoManager* undo = m_set->GetUndoRedoManager();
    // Opened once for all the files. The end of the method closes or cancels the mark, so a return
    // added in between would leave it open.
    if (undoMark && undo)
        undo->OpenUndoMark();
    int imported = 0;
    bool paletteRecorded = false;
    for (const PL_FileSpec& file : m_files) {
        bool ran = false;
        if (IsPdfFile(file)) {
            ran = true;
            if (ImportPdf(file, progress))
                ++imported;
        } else {
            ran = true;
            std::unique_ptr<GR_VectorDrawingObj> drawing = ReadDrawing(file);
            if (drawing) {
                // Done after reading, since parsing is what adds colours to the palette, and
                // before the drawing goes into its cell. The undo command for the palette is
                // recorded at most once per import.
                if (!paletteRecorded && m_palette->UpdatePaletteList()) {
                    m_palette->AddUndoCommand();
                    paletteRecorded = true;
                }
                // release() gives up ownership, so the drawing must not be touched here
                // afterwards. The cursor moves on only after a successful insertion; otherwise the
                // next file is tried at the same place.
                if (IM_DrawingFactoryImpl::InsertDrawingIntoCell(m_set, m_cursor, drawing.release(), m_undoLabel)) {
                    IM_DrawingFactoryImpl::MoveToNextFrame(m_cursor);
                    ++imported;
                }
                ShowErrors();
            }
        }
        if (progress) {
            progress->NextStep();
            if (ran && progress->Cancelled())
                break;
        }
    }
    if (imported == 0) {
        m_palette->DeletePalette();
        if (undoMark && undo)
            undo->CancelUndoMark();
    } else if (undoMark && undo) {
        undo->CloseUndoMark(m_undoLabel);
    }
    return imported;
}

bool IM_IllustratorAi::ImportPdf(const PL_FileSpec& file, UT_Progress* progress)
{
    // The importer is looked up by the file's extension, although the PDF was recognised by its
    // content: a PDF named "*.ai" needs a plug-in that claims "ai".
    SDK_DrawingImporter* importer = IM_FrameworkImpl::GetInstance()->GetDrawingImporterFor(file);
    // Said plainly rather than skipped: the user asked for this file.
    if (!importer) {
        imaiWarn("IDS_IM_PDF_NO_IMPORTER", file);
        return false;
    }
    if (file.GetFilePath().size() > IM_DrawingFactoryImpl::kMaxPluginPath) {
        imaiWarn("IDS_IM_PATH_TOO_LONG", file);
        return false;
    }
    return IM_DrawingFactoryImpl::RunImporter(importer, file, m_set, m_cursor, progress) >= 0;
}

void IM_IllustratorAi::ShowErrors() const
{
    if (m_errors.empty())
        return;
    UT_String text = IM_LoadString("IDS_IM_ILLUSTRATOR_ERROR_HEADER");
    for (const UT_String& error : m_errors) {
        text += UT_String("- ");
        text += error;
        text += UT_String("\r");
    }
    UT_MessageBox(
        UT_MessageHandler::kWarning, IM_LoadString("IDS_IM_ERROR"), text, UT_String(), UT_String(), UT_String());
}

IM_IllustratorAi::eFileType IM_IllustratorAi::ReadHeaderTokens(IM_FileToken& tokens, const PL_FileSpec& file)
{
    const long long start = 0;
    long long next = 0;
    std::string line;
    if (!tokens.GetLine(&start, line, &next) || line.find("%!PS-Adobe") == std::string::npos) {
        imaiWarn("IDS_IM_NOT_ILLUSTRATOR_FILE", file);
        return kNotRecognised;
    }
    long long creatorAt = 0;
    if (!tokens.GetTokenPosition("%%Creator:", &creatorAt, &start) || !tokens.GetLine(&creatorAt, line, &next)) {
        imaiWarn("IDS_IM_NOT_ILLUSTRATOR_FILE", file);
        return kNotRecognised;
    }
    if (line.find("Illustrator") == std::string::npos) {
        if (line.find("FreeHand") != std::string::npos)
            return kFreeHand;
        UT_String text = file.GetName(true);
        text += UT_FormatMessage(IM_LoadString("IDS_IM_NOT_ILLUSTRATOR_OR_FREEHAND"), file.GetName(true));
        UT_WarningMessage(text);
        return kNotRecognised;
    }
    float version = 0.0f;
    // "%%Creator: Adobe Illustrator(TM) 7.0" gives 7, since the bracketed part is skipped. A
    // version of 8.9 passes the range check that follows, 9.0 does not.
    if (!IM_FileToken::GetFloatFromString(line, 1, &version, '(', ')')) {
        imaiWarn("IDS_IM_BAD_ILLUSTRATOR_VERSION", file);
        return kNotRecognised;
    }
    // Versions 5 to 8, minor versions included.
    if (!(version >= 5.0f && version < 9.0f)) {
        imaiWarn("IDS_IM_ILLUSTRATOR_VERSION", file);
        return kNotRecognised;
    }
    return kIllustrator;
}

std::unique_ptr<GR_VectorDrawingObj> IM_IllustratorAi::ReadDrawing(const PL_FileSpec& file)
{
    m_curves.clear();
    m_path.Clear();
    m_texts.clear();
    ImaiFile handle = imaiOpen(file);
    if (!handle || !m_usable)
        return nullptr;
    m_tokens = std::make_unique<IM_FileToken>(handle.get());
    m_file = handle.get();
    // Declared after `handle`, so it is destroyed first: on every return m_file and m_tokens are
    // cleared before the file they borrow is closed.
    struct Release
    {
        IM_IllustratorAi* reader;
        ~Release()
        {
            reader->m_file = nullptr;
            reader->m_tokens.reset();
        }
    } release {this};
    m_endOfLine = m_tokens->GetEndOfLine();

    const eFileType type = ReadHeaderTokens(*m_tokens, file);
    if (type == kNotRecognised)
        return nullptr;
    const long long start = 0;
    long long setupEnd = 0;
    if (!m_tokens->GetTokenPosition("%%EndSetup", &setupEnd, &start)) {
        imaiWarn("IDS_IM_ERROR_TOKEN_ENDSETUP", file);
        return nullptr;
    }
    long long bodyStart = setupEnd;
    // The search starts at the end of the setup, so a layer marker earlier in the file is not
    // taken. A FreeHand body starts at "%%EndSetup" itself.
    if (type == kIllustrator && !m_tokens->GetTokenPosition("%AI5_BeginLayer", &bodyStart, &setupEnd)) {
        imaiWarn("IDS_IM_ERROR_TOKEN_AI5", file);
        return nullptr;
    }

    // The body is read whole, line ends made "\n": a read error fails this
    // file and nothing else.
    if (fseeko(m_file, 0, SEEK_END) != 0) {
        imaiWarn("IDS_IM_CANNOT_READ_FILE", file);
        return nullptr;
    }
    const long long end = ftello(m_file);
    if (end < bodyStart || fseeko(m_file, off_t(bodyStart), SEEK_SET) != 0) {
        imaiWarn("IDS_IM_CANNOT_READ_FILE", file);
        return nullptr;
    }
    // Checked before the body is allocated. Parse passes the size on as an int, so kMaxBodyBytes
    // must stay within the range of int.
    if (end - bodyStart > kMaxBodyBytes) {
        imaiWarn("IDS_IM_ILLUSTRATOR_FULL_ERROR", file);
        return nullptr;
    }
    std::string body(size_t(end - bodyStart), '\0');
    if (!body.empty() && std::fread(body.data(), 1, body.size(), m_file) != body.size()) {
        imaiWarn("IDS_IM_CANNOT_READ_FILE", file);
        return nullptr;
    }
    // Parsing starts only when the whole body is in memory, because a gradient lookup during the
    // parse moves the position of the same file.
    if (Parse(body) != 0) {
        imaiWarn("IDS_IM_ILLUSTRATOR_FULL_ERROR", file);
        return nullptr;
    }
    return InsertIntoDrawing();
}

int IM_IllustratorAi::Parse(std::string& body)
{
    if (m_endOfLine == '\r') {
        std::replace(body.begin(), body.end(), '\r', '\n');
    } else {
        // Compacts in place: `out` never runs ahead of `i`, so no unread byte is overwritten.
        // "a\r\nb" shrinks from four bytes to three, while a "\r" without a "\n" after it stays.
        size_t out = 0;
        for (size_t i = 0; i < body.size(); ++i)
            if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n'))
                body[out++] = body[i];
        body.resize(out);
    }
    yyscan_t scanner = nullptr;
    if (imailex_init_extra(this, &scanner) != 0)
        return 1;
    int result = 1;
    // An exception is turned into a plain failure here, so that the scanner below is still
    // destroyed.
    try {
        imai_scan_bytes(body.data(), int(body.size()), scanner);
        result = imaiparse(scanner, this);
    } catch (const std::exception&) {
        result = 1;
    }
    imailex_destroy(scanner);
    // 2 means the grammar ran out of stack: the drawing is incomplete.
    if (result == 0 && IsTooLarge())
        result = 1;
    return result;
}

std::unique_ptr<GR_VectorDrawingObj> IM_IllustratorAi::InsertIntoDrawing()
{
    auto drawing = std::make_unique<GR_VectorDrawingObj>();
    CGraphicOps ops;
    const CDopeSheetObj* scene = m_set->GetCurrentDopeSheet();
    ops.AttachPalettes(m_set->GetCurrentPaletteList(), scene ? scene->GetId() : AS_DopeSheetId(0));
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(drawing.get());
    access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_Layer* layer = nullptr;
    // `layer` is kept from one curve to the next, so that a compound curve joins the layer of the
    // curve before it. With the flags false, true, true, false the first three curves share a
    // layer and the fourth gets a new one; a compound curve at the very start still gets a layer
    // of its own.
    for (const Curve& curve : m_curves) {
        if (!curve.m_compound || !layer)
            layer = access.CreateLayerAbove(GR_Layer::kVectorFileImport, nullptr);
        access.Insert(curve.m_stroke, layer);
        if (curve.m_closing)
            access.Insert(*curve.m_closing, layer);
    }
    access.EndOperations(true);
    access.SetCurrentDrawing(nullptr);
    m_curves.clear();
    return drawing;
}

// Uses the CMYK value as the key and adds the colour only when it is absent, so a repeated colour
// reuses its palette entry. If the palette yields no colour, a stroke gets colour id 0 and the
// fill becomes empty. A null value leaves the current colour as it is.
void IM_IllustratorAi::SetColor(eColorStyle style, const IM_CMYK* cmyk, const CM_Rgba* rgba)
{
    if (!cmyk)
        return;
    if (!m_palette->IsInMap(cmyk))
        m_palette->InsertIntoMapAndPalette(UT_String(), cmyk, rgba);
    const UT_SharedPtr<GR_Color> colour = m_palette->GetSmartPtrFromMap(cmyk);
    if (style == kStroke)
        m_lineStyle.SetColorID(colour ? colour->GetColorID() : CM_ColorId_t(0));
    else
        m_fill = colour;
}

void IM_IllustratorAi::SetColor(eColorStyle style, const CM_Rgba* rgba)
{
    if (!rgba)
        return;
    if (!m_palette->IsInMap(rgba))
        m_palette->InsertIntoMapAndPalette(UT_String(), nullptr, rgba);
    const UT_SharedPtr<GR_Color> colour = m_palette->GetSmartPtrFromMap(rgba);
    if (style == kStroke)
        m_lineStyle.SetColorID(colour ? colour->GetColorID() : CM_ColorId_t(0));
    else
        m_fill = colour;
}

void IM_IllustratorAi::StartPath(double x, double y)
{
    m_path.Clear();
    InsertPointIntoPath(x, y, true);
}

void IM_IllustratorAi::InsertPointIntoPath(double x, double y, bool onCurve)
{
    // The origin is taken off before scaling. ProcessGradient builds its matrix from the same
    // constants, so points and gradients depend on them together.
    m_path.Append(GR_Point2d((x - kOriginX) * kScale, (y - kOriginY) * kScale), onCurve);
}

void IM_IllustratorAi::RepeatPointOnPath(bool onCurve)
{
    if (!m_path.IsEmpty())
        m_path.Append(m_path.GetPoint(m_path.GetNumPoints() - 1), onCurve);
}

void IM_IllustratorAi::AddCurveToList(bool fill, bool)
{
    // Past the limit, curves are dropped here without a message. Parse asks IsTooLarge() once the
    // grammar has finished and reports a failure, so a drawing cut short is not inserted.
    if (IsTooLarge())
        return;
    Curve curve;
    curve.m_stroke.m_path = m_path;
    curve.m_stroke.m_lineStyle = m_lineStyle;
    curve.m_stroke.m_color0 = fill ? m_fill : UT_SharedPtr<GR_Color>();
    curve.m_compound = m_compound;
    const unsigned count = m_path.GetNumPoints();
    // An open outline gets a straight closing stroke with the same fill colour but a line style of
    // its own, not the current one. (0,0), (10,0), (10,10) is closed from (10,10) back to (0,0);
    // equal end points add nothing. The count is tested first, since count - 1 would wrap around
    // at zero.
    if (count > 0 && !(m_path.GetPoint(0) == m_path.GetPoint(count - 1))) {
        curve.m_closing = std::make_unique<GR_StrokeData>();
        curve.m_closing->m_path.Append(m_path.GetPoint(count - 1), true);
        curve.m_closing->m_path.Append(m_path.GetPoint(0), true);
        curve.m_closing->m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
        curve.m_closing->m_color0 = curve.m_stroke.m_color0;
    }
    m_curves.push_back(std::move(curve));
}

void IM_IllustratorAi::SetLineType(int type)
{
    m_lineStyle.SetLineType(GR_LineStyle::LineType(type));
}

void IM_IllustratorAi::SetLineWidth(double thickness)
{
    m_lineStyle.SetThickness(float(thickness));
}

void IM_IllustratorAi::AddErrorMsg(const UT_String& text)
{
    if (std::find(m_errors.begin(), m_errors.end(), text) == m_errors.end())
        m_errors.push_back(text);
}

int IM_IllustratorAi::KeepText(std::string text)
{
    // The index belongs to the current file only, as ReadDrawing clears m_texts before the next
    // one. Text answers an index out of range with an empty string.
    m_texts.push_back(std::move(text));
    return int(m_texts.size() - 1);
}

const std::string& IM_IllustratorAi::Text(int index) const
{
    static const std::string empty;
    return index >= 0 && size_t(index) < m_texts.size() ? m_texts[size_t(index)] : empty;
}

void IM_IllustratorAi::ProcessGradient(const std::string& name, double x, double y, double angle, double length,
    double a, double b, double c, double d, double tx, double ty)
{
    // The angle is taken in radians as it stands.
    const GR_Point2d from(x, y);
    const GR_Point2d to(x + length * std::cos(angle), y + length * std::sin(angle));
    const UT_String key(name.c_str());
    // The definition is read from the file only when the palette does not have it yet; if it is
    // missing or malformed, the current fill stays.
    if (!m_palette->IsGradientInMap(key) && !ExtractGradientInfo(name))
        return;
    const GR_Matrix2x3 toGradient = GR_Color::CalculateMatrixFrom2Point(from, to);
    const GR_Matrix2x3 unplace = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-x, -y));
    // The placement is taken about the gradient's start point, with b, c and ty changing sign.
    // With a = d = 1 and the others zero it is a plain move by (x, y), which `unplace` undoes.
    const GR_Matrix2x3 place(GR_Vector2d(a, -b), GR_Vector2d(-c, d), GR_Point2d(tx + x, -ty + y));
    const GR_Matrix2x3 scale = GR_Matrix2x3::CreateScale(GR_Vector2d(kScale, kScale));
    const GR_Matrix2x3 origin = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-kOriginX * kScale, -kOriginY * kScale));
    UT_SharedPtr<GR_Color> colour;
    if (m_palette->InsertGradientIntoPalette(toGradient * unplace * place * scale * origin, key, colour))
        m_fill = colour;
}

bool IM_IllustratorAi::ExtractGradientInfo(const std::string& name)
{
    if (!m_tokens)
        return false;
    const long long start = 0;
    long long at = 0;
    if (!m_tokens->GetTokenPosition("%AI5_BeginGradient: " + name, &at, &start))
        return false;
    std::string line;
    long long next = 0;
    if (!m_tokens->GetLine(&at, line, &next))
        return false;
    long long position = next;
    float head[2] = {0.0f, 0.0f};
    // "(Sky 3) 0 2 Bd" gives head {0, 2}: the bracketed name is skipped along with its digit, the
    // gradient is linear and two stops are expected. The bound on the numbers also keeps the later
    // conversion to int in range.
    if (!m_tokens->GetLine(&position, line, &next) || !IM_FileToken::GetFloatFromString(line, 2, head, '(', ')')
        || !imaiSaneNumbers(head, 2) || head[1] < 0.0f)
        return false;
    position = next;
    auto gradient = std::make_unique<IM_GradientContainer>();
    gradient->m_type = head[0] == 0.0f ? IM_GradientContainer::kLinear : IM_GradientContainer::kRadial;
    // Stops past those the palette keeps are read only to check them; the
    // count is the file's word, so the file's end bounds the search too.
    const int stops = std::min(int(head[1]), 1024);
    for (int i = 0; i < stops; ++i) {
        bool found = false;
        bool ended = false;
        // Lines without "Bs" are passed over. The end marker or the end of the file stops the
        // reading early and keeps the stops found so far, whereas a malformed stop rejects the
        // whole gradient.
        while (m_tokens->GetLine(&position, line, &next)) {
            position = next;
            if (line.find("%AI5_EndGradient") != std::string::npos) {
                ended = true;
                break;
            }
            if (line.find("Bs") != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found || ended)
            break;
        int style = -1;
        if (!imaiStopStyle(line, style))
            return false;
        float v[10] = {};
        CM_Rgba colour;
        double ramp = 0.0;
        if (style == 0) {
            if (!IM_FileToken::GetFloatFromString(line, 4, v, '(', ')') || !imaiSaneNumbers(v, 4))
                return false;
            // Grey grows towards white but black ink towards black, hence the subtraction: a grey
            // of 0.3 gives 0.7 * 255 = 178.5, cut to 178.
            colour = IM_CMYK(0, 0, 0, imaiStopByte(1.0 - v[0])).CmykToRgba();
            ramp = v[3];
        } else if (style == 1) {
            if (!IM_FileToken::GetFloatFromString(line, 7, v, '(', ')') || !imaiSaneNumbers(v, 7))
                return false;
            colour
                = IM_CMYK(imaiStopByte(v[0]), imaiStopByte(v[1]), imaiStopByte(v[2]), imaiStopByte(v[3])).CmykToRgba();
            ramp = v[6];
        } else if (style == 2) {
            if (!IM_FileToken::GetFloatFromString(line, 10, v, '(', ')') || !imaiSaneNumbers(v, 10))
                return false;
            colour = CM_Rgba(imaiStopByte(v[4]), imaiStopByte(v[5]), imaiStopByte(v[6]), 255);
            ramp = v[9];
        } else {
            return false;
        }
        // The file gives the position in percent, so 50 is stored as 0.5.
        gradient->m_stops.emplace_back(ramp / 100.0, colour);
    }
    // Handed over only when no stop was rejected; on the failing returns above, the unique_ptr
    // frees the unfinished gradient and the palette never sees it.
    m_palette->InsertIntoGradMap(UT_String(name.c_str()), gradient.release());
    return true;
}
