#pragma once

#include <QColorDialog>

// The modal colour picker: the toolkit's own colour dialog, drawn by the
// program rather than the desktop, so that it looks and behaves the same
// everywhere and can be driven like any other window.
// TODO(ColorPanels): the colour wheel, the favourite pots and the colour
// sampling of the full picker.
class CUI_ColorPickerDlg : public QColorDialog
{
    Q_OBJECT

public:
    explicit CUI_ColorPickerDlg(QWidget* parent);

    // Lays the picker out and starts it on the colour (the toolkit's RGB
    // value; the alpha is ignored).
    void FinishCreate(const unsigned& rgb);
    // The colour chosen, as the toolkit's opaque RGB value.
    QRgb GetSelectedColor() const;
};
