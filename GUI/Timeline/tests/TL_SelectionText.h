#pragma once

#include "TL_Selection.h"

#include <string>

namespace tltest {

// A selection as text, rows in its order: "3:1+2* 1" is row 3 with frames
// 1 and 2, the current row, then row 1 as a whole track.
inline std::string DescribeSelection(TL_Selection selection)
{
    std::string text;
    for (int row = selection.GetFirstLayer(); row >= 0; row = selection.GetNextLayer()) {
        text += text.empty() ? "" : " ";
        text += std::to_string(row);
        if (selection.GetCells().IsCell())
            text += ":" + std::to_string(selection.GetCells().GetStartCell()) + "+"
                + std::to_string(selection.GetCells().GetNumberOfCells());
        if (row == selection.GetCurrentSelectedLayer())
            text += "*";
    }
    return text;
}

} // namespace tltest
