/*
 * Builds a frame and lays out its content in a grid, with a helper that button groups share. The
 * frame gets its attributes, style and font before its children are built, and the margin is
 * applied last, once the grid exists.
 */
#include "VYX_FrameBuilder.h"

#include "VYX_Layout.h"
#include "VYX_QFrame.h"
#include "VYX_Style.h"

#include <QGridLayout>

#include <algorithm>

namespace {
// A negative "margin" keeps the grid's margin, widened to a style's frame
// images when there is a style.
void ApplyMargin(QGridLayout* grid, const QDomElement& element, const VYX_Style* style)
{
    // Parsing the content may leave no grid, and then there is no margin to set.
    if (!grid)
        return;
    const QString text = VYX_WidgetBuilder::attribute(element, QStringLiteral("margin"));
    int margin = text.isNull() ? -1 : VYX_WidgetBuilder::number(text);
    if (margin < 0) {
        if (!style)
            return;
        const QMargins current = grid->contentsMargins();
        // The largest value wins on all four sides: a style margin of 6 with grid margins of 9
        // gives 9.
        margin = std::max({style->margin(), current.left(), current.top(), current.right(), current.bottom()});
    }
    margin = std::min(margin, VYX_Layout::kMaxLength);
    grid->setContentsMargins(margin, margin, margin, margin);
}
} // namespace

QGridLayout* VYX_BuildContentGrid(const QDomNode& node, QWidget* owner, QWidget* widget, const VYX_Style* style)
{
    QGridLayout* grid = nullptr;
    // An element without children still gets an empty grid, which belongs to the widget.
    if (node.hasChildNodes()) {
        VYX_Layout layout(owner, widget);
        // The content's own failures leave the frame as far as it was built.
        layout.parse(node.firstChild());
        grid = layout.grid();
    } else {
        grid = new QGridLayout(widget);
    }
    ApplyMargin(grid, node.toElement(), style);
    return grid;
}

QWidget* VYX_FrameBuilder::_build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
    const QString& name, Qt::WindowFlags flags, VYX_Style* style) const
{
    auto* frame = new VYX_QFrame(parent, name, flags);
    setCommonAttributes(frame, element);
    setStyleAttributes(frame, style);
    setFontAttributes(frame, element);
    VYX_BuildContentGrid(node, owner, frame, style);
    return frame;
}
