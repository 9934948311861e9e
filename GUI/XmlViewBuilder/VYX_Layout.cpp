/*
 * Fills a widget's grid from a layout element made of rows and columns. One parse sets background,
 * font and margins, walks the rows and hands each cell to the other parse, which adds a spacer, a
 * widget from VYX_BuilderFactory, or a frame filled by another VYX_Layout. m_occupancy records the
 * cells taken by spans, so later columns move past them. The first failure ends the walk with
 * false and leaves what was already added in place.
 */
#include "VYX_Layout.h"

#include "VYX_BuilderFactory.h"
#include "VYX_ReadXmlFile.h"
#include "VYX_WidgetBuilder.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDomElement>
#include <QFrame>
#include <QGridLayout>
#include <QPalette>
#include <QPixmap>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>
#include <set>

namespace {
// Rows and columns a view's grid may reach; a damaged file asking more ends
// its layout instead of allocating for millions of cells.
constexpr int kMaxGridExtent = 1024;

QString Attribute(const QDomElement& element, const char* name)
{
    return VYX_WidgetBuilder::attribute(element, QString::fromLatin1(name));
}

int Length(const QDomElement& element, const char* name, int defaultValue)
{
    const QString text = Attribute(element, name);
    const int value = text.isNull() ? defaultValue : VYX_WidgetBuilder::number(text);
    return std::clamp(value, 0, VYX_Layout::kMaxLength);
}

// The result is at least 1, so the last row or column of a cell can't come before its first.
int Span(const QDomElement& element, const char* name)
{
    const QString text = Attribute(element, name);
    const int span = text.isNull() ? 1 : VYX_WidgetBuilder::number(text);
    return std::clamp(span, 1, VYX_Layout::kMaxSpan);
}

QSizePolicy::Policy SpacerPolicy(const QString& text)
{
    if (text == QLatin1String("maximum"))
        return QSizePolicy::Maximum;
    if (text == QLatin1String("minimum"))
        return QSizePolicy::Minimum;
    // A missing or unknown policy gives Fixed.
    return QSizePolicy::Fixed;
}

QDomNode SkipComments(QDomNode node)
{
    while (!node.isNull() && node.isComment())
        node = node.nextSibling();
    return node;
}

// Ends the node list walk of a layout or a row: comments are skipped, the
// first other node must be named `name`.
bool IsElementNamed(const QDomNode& node, const char* name)
{
    return node.isElement() && node.nodeName() == QLatin1String(name);
}
} // namespace

// An unknown or missing word adds no flag. "right" with no valign gives AlignRight alone, and two
// unknown words give 0, which lets the widget fill its cell.
int VYX_LayoutAlignment(const QString& align, const QString& valign)
{
    int alignment = 0;
    if (align == QLatin1String("left"))
        alignment |= Qt::AlignLeft;
    else if (align == QLatin1String("center"))
        alignment |= Qt::AlignHCenter;
    else if (align == QLatin1String("right"))
        alignment |= Qt::AlignRight;
    if (valign == QLatin1String("top"))
        alignment |= Qt::AlignTop;
    else if (valign == QLatin1String("middle"))
        alignment |= Qt::AlignVCenter;
    else if (valign == QLatin1String("bottom"))
        alignment |= Qt::AlignBottom;
    return alignment;
}

VYX_Layout::VYX_Layout(QWidget* owner, QWidget* container)
    : m_owner(owner)
    , m_container(container)
    , m_grid(nullptr)
{
    // Without a container m_grid stays null, and parse then returns false.
    if (!container)
        return;
    QLayout* existing = container->layout();
    if (!existing) {
        m_grid = new QGridLayout(container);
        return;
    }
    // A widget holds only one layout, so the new grid goes inside the existing one: at the end of
    // a box, or in a fresh row below the others of a grid.
    m_grid = new QGridLayout;
    if (auto* box = qobject_cast<QBoxLayout*>(existing))
        box->addLayout(m_grid);
    else if (auto* grid = qobject_cast<QGridLayout*>(existing))
        grid->addLayout(m_grid, grid->rowCount(), 0);
    else
        existing->addItem(m_grid);
}

bool VYX_Layout::parse(const QDomNode& start)
{
    if (!m_owner || !m_container || !m_grid || start.isNull())
        return false;
    const QDomNode node = SkipComments(start);
    if (!IsElementNamed(node, "layout"))
        return false;
    const QDomElement layout = node.toElement();

    const QString image = VYX_WidgetBuilder::viewFilePath(layout, Attribute(layout, "backgroundimage"));
    const QString color = Attribute(layout, "backgroundcolor");
    // An image path rules out the colour, even when the image can't be loaded. The image goes on
    // the container, the colour on the owner.
    if (!image.isNull()) {
        const QPixmap background = VYX_LoadPixmap(image);
        if (!background.isNull()) {
            QPalette palette = m_container->palette();
            palette.setBrush(QPalette::All, m_container->backgroundRole(), QBrush(background));
            m_container->setPalette(palette);
            m_container->setAutoFillBackground(true);
        }
    } else if (!color.isNull()) {
        QPalette palette = m_owner->palette();
        palette.setColor(m_owner->backgroundRole(), QColor::fromString(color));
        m_owner->setPalette(palette);
    }
    VYX_WidgetBuilder::setFontAttributes(m_owner, layout);
    const int margin = Length(layout, "margin", 0);
    m_grid->setContentsMargins(margin, margin, margin, margin);
    m_grid->setSpacing(Length(layout, "spacing", 0));

    // Stretch factors are set after the walk, once the rows and columns exist. One cell with
    // stretchable="false" fixes the whole column it starts in.
    std::set<int> fixedRows;
    std::set<int> fixedColumns;
    int row = 0;
    for (QDomNode rowNode = layout.firstChild(); !rowNode.isNull(); rowNode = rowNode.nextSibling()) {
        if (rowNode.isComment())
            continue;
        if (!IsElementNamed(rowNode, "row"))
            return false;
        const QDomElement rowElement = rowNode.toElement();
        if (Attribute(rowElement, "stretchable") == QLatin1String("false"))
            fixedRows.insert(row);
        int column = 0;
        for (QDomNode colNode = rowElement.firstChild(); !colNode.isNull(); colNode = colNode.nextSibling()) {
            if (colNode.isComment())
                continue;
            if (!IsElementNamed(colNode, "col"))
                return false;
            const QDomElement col = colNode.toElement();
            // A cell with rowspan 2 in column 0 of row 0 also fills column 0 of row 1, so the
            // first col of row 1 starts in column 1.
            getNextEmptyCel(row, column);
            if (Attribute(col, "stretchable") == QLatin1String("false"))
                fixedColumns.insert(column);
            // The last indexes are inclusive: row 2 with rowspan 3 gives lastRow 4. They are
            // checked before setUsedCels, which allocates up to them.
            const int lastRow = row + Span(col, "rowspan") - 1;
            const int lastColumn = column + Span(col, "colspan") - 1;
            if (lastRow >= kMaxGridExtent || lastColumn >= kMaxGridExtent)
                return false;
            setUsedCels(row, lastRow, column, lastColumn);
            const int alignment = VYX_LayoutAlignment(Attribute(col, "align"), Attribute(col, "valign"));
            if (!parse(col.firstChild(), row, lastRow, column, lastColumn, alignment))
                return false;
            // After a colspan of 3 from column 0 this gives 1, and getNextEmptyCel moves it on to
            // 3.
            ++column;
        }
        ++row;
    }

    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, fixedColumns.count(c) ? 0 : 1);
    // Trailing rows without cells have no entry in m_occupancy and get no stretch here.
    const int rows = std::min(m_grid->rowCount(), static_cast<int>(m_occupancy.size()));
    for (int r = 0; r < rows; ++r)
        m_grid->setRowStretch(r, fixedRows.count(r) ? 0 : 1);
    return true;
}

bool VYX_Layout::parse(const QDomNode& start, int firstRow, int lastRow, int firstColumn, int lastColumn, int alignment)
{
    const QDomNode node = SkipComments(start);
    // An empty col, or one holding only comments, fails the whole layout.
    if (node.isNull() || !m_grid)
        return false;
    const int rowSpan = lastRow - firstRow + 1;
    const int columnSpan = lastColumn - firstColumn + 1;
    const QDomElement element = node.toElement();

    QWidget* widget = nullptr;
    if (IsElementNamed(node, "layout")) {
        // The frame belongs to m_container, and the nested layout counts its rows and columns from
        // 0 in an m_occupancy of its own.
        auto* frame = new QFrame(m_container);
        QPalette palette = frame->palette();
        palette.setColor(frame->backgroundRole(), m_container->palette().color(m_container->backgroundRole()));
        frame->setPalette(palette);
        VYX_Layout nested(m_owner, frame);
        if (!nested.parse(node))
            return false;
        widget = frame;
    } else if (IsElementNamed(node, "spacer")) {
        // The grid takes ownership of the spacer, which is 1 by 1 and fixed when it has no
        // attributes.
        auto* spacer = new QSpacerItem(Length(element, "width", 1), Length(element, "height", 1),
            SpacerPolicy(Attribute(element, "hpolicy")), SpacerPolicy(Attribute(element, "vpolicy")));
        m_grid->addItem(spacer, firstRow, firstColumn, rowSpan, columnSpan, Qt::Alignment(alignment));
        return true;
    } else {
        widget = VYX_BuilderFactory::getWidget(node, m_owner, m_container);
        if (!widget) {
            qDebug().noquote() << node.nodeName() + QLatin1String(" failed");
            return false;
        }
    }
    m_grid->addWidget(widget, firstRow, firstColumn, rowSpan, columnSpan, Qt::Alignment(alignment));
    return true;
}

// A row not yet in m_occupancy is empty, so column stays as it is. Cells past the end of a shorter
// row count as empty too, which ends the search.
void VYX_Layout::getNextEmptyCel(int& row, int& column) const
{
    if (row < 0 || row >= static_cast<int>(m_occupancy.size()))
        return;
    const std::vector<int>& cells = m_occupancy[static_cast<size_t>(row)];
    while (column >= 0 && column < static_cast<int>(cells.size()) && cells[static_cast<size_t>(column)])
        ++column;
}

// Rows grow separately and only as far as needed; new cells start at 0. Marking column 2 in rows 0
// to 1 of an empty table gives both rows {0, 0, 1}.
void VYX_Layout::setUsedCels(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn)
        return;
    if (static_cast<int>(m_occupancy.size()) < lastRow + 1)
        m_occupancy.resize(static_cast<size_t>(lastRow) + 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        std::vector<int>& cells = m_occupancy[static_cast<size_t>(r)];
        if (static_cast<int>(cells.size()) < lastColumn + 1)
            cells.resize(static_cast<size_t>(lastColumn) + 1, 0);
        for (int c = firstColumn; c <= lastColumn; ++c)
            cells[static_cast<size_t>(c)] = 1;
    }
}
