#pragma once

class CPenStyle;

// What the preset list's add and remove commands tell the pen-style editor,
// so that it follows the preset that was added or the place of the one
// removed.
class CPenStyleEditorIntr
{
public:
    virtual ~CPenStyleEditorIntr() = default;
    virtual void OnAddCommandExecute(const CPenStyle& pen, int position) = 0;
    virtual void OnDeleteCommandExecute(int position) = 0;
};
