#include "CPenStyleEditorView.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "CM_StylizedColor.h"
#include "CPenStyle.h"
#include "GR_PenStyleObservable.h"
#include "GUT_PenStyleRender.h"
#include "OB_PenStyleUpdateData.h"
#include "PL_DeviceContext.h"
#include "UT_Rect.h"

#include <QPainter>

namespace {

// The pen's colour packed 0x00BBGGRR; opaque black unless it is a plain or
// gradient colour (not a texture) of the current scene's palettes.
uint32_t PenColour(const CPenStyle& pen)
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    const CM_PaletteList* palettes = set ? set->GetCurrentPaletteList() : nullptr;
    if (!scene || !palettes)
        return 0;
    const CM_StylizedColor found = palettes->GetColor(scene->GetId(), pen.m_colorId);
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return 0;
    const CM_Rgba rgba = colour->GetColor(found.m_style);
    return uint32_t(rgba.m_red) | uint32_t(rgba.m_green) << 8 | uint32_t(rgba.m_blue) << 16;
}

} // namespace

CPenStyleEditorView::CPenStyleEditorView(QWidget* parent, const char* name)
    : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name));
    GR_GlobalPenStyleObservable.AddObserver(this);
}

CPenStyleEditorView::~CPenStyleEditorView()
{
    GR_GlobalPenStyleObservable.RemoveObserver(this);
}

void CPenStyleEditorView::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    switch (data.m_kind) {
    case OB_PenStyleUpdateData::kPenEdited:
    case OB_PenStyleUpdateData::kColorChanged:
    case OB_PenStyleUpdateData::kBrushEraserSwitched:
    case OB_PenStyleUpdateData::kSelectionOrPressure:
        update();
        break;
    default:
        break;
    }
}

void CPenStyleEditorView::paintEvent(QPaintEvent*)
{
    const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    if (!pen)
        return;
    const unsigned long colour = PenColour(*pen);
    QPainter painter(this);
    PL_DeviceContext context(&painter);
    // The right edge takes the height and the bottom edge the width: the
    // indicator and the preview are square.
    UT_Rect rect(0, 0, height(), width());
    GUT_PenStyleRender(*pen).DrawInEditor(context, rect, colour, colour);
}
