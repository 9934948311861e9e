#pragma once

class QWidget;

// What the colour pots need of the application, which lives above this
// library: the application installs its link once it exists and removes it
// before it goes. Without a link the pots change no colour.
class CUI_ApplicationLink
{
public:
    // Makes the packed colour (red | green << 8 | blue << 16) the current
    // pen's colour.
    virtual void ChangeCurrentColor(const unsigned long& rgb) = 0;
    // The window the colour dialogs open over.
    virtual QWidget* GetMainWidget() = 0;
    // The user level (1 to 3; 0 while none is chosen), which picks the
    // colour picker's view.
    virtual int GetUserLevel() const = 0;

protected:
    ~CUI_ApplicationLink() = default;
};

// Returns the link it replaces.
CUI_ApplicationLink* CUI_SetApplicationLink(CUI_ApplicationLink* link);
CUI_ApplicationLink* CUI_GetApplicationLink();
