#pragma once

#include <QDomNode>

#include <vector>

class QGridLayout;
class QWidget;

// Reads one "layout" element of a view (rows of cols, each col holding a
// widget element, a nested layout or a spacer) into a grid layout of the
// container. Lives for one parse; the grid stays with the container.
class VYX_Layout
{
public:
    VYX_Layout(QWidget* owner, QWidget* container);
    virtual ~VYX_Layout() = default;

    // True when every row and cell was built; a false result keeps what was
    // built before the failing element.
    bool parse(const QDomNode& node);
    // Builds one cell content into the given span of the grid.
    bool parse(const QDomNode& node, int firstRow, int lastRow, int firstColumn, int lastColumn, int alignment);
    void getNextEmptyCel(int& row, int& column) const;
    void setUsedCels(int firstRow, int lastRow, int firstColumn, int lastColumn);

    QGridLayout* grid() const { return m_grid; }

    // The most rows or columns one cell may span, and the largest margin,
    // spacing or spacer size a view may ask for; damaged files asking more
    // get these.
    static constexpr int kMaxSpan = 64;
    static constexpr int kMaxLength = 4096;

private:
    QWidget* m_owner;
    QWidget* m_container;
    QGridLayout* m_grid;
    std::vector<std::vector<int>> m_occupancy;
};

// The alignment flags of a cell's "align" and "valign" texts.
int VYX_LayoutAlignment(const QString& align, const QString& valign);
