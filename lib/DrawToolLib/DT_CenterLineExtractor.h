#pragma once

class DT_ToolContext;

// The extract-centre-line command: the selected painted shapes (all of
// them without a selection) become pencil lines along their middle, in
// the pen's colour and size, as one undo step; the new lines are selected
// afterwards, with the lines that were selected before.
class DT_CenterLineExtractor
{
public:
    static void ExtractCenterLine(DT_ToolContext& context);
};
