#pragma once

class DT_ToolContext;

// Breaking the selected text objects apart, one undo step: a text object
// of several characters becomes one text object per visible character, each
// where its character stood and in its format; a text object of a single
// character becomes its glyph outlines, in a new layer on top. Breaking
// twice therefore turns text into outlines. The selection then holds the
// layers it held, the new text objects and the new layers.
class DT_TextBreaker
{
public:
    DT_TextBreaker() = delete;

    // Needs the vector context; nothing happens on a locked drawing or
    // without a selected text object.
    static void BreakTextApart(DT_ToolContext& context);
};
