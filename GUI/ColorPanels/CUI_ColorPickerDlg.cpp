#include "CUI_ColorPickerDlg.h"

CUI_ColorPickerDlg::CUI_ColorPickerDlg(QWidget* parent)
    : QColorDialog(parent)
{
    setObjectName(QStringLiteral("CUI_ColorPickerDlg"));
    setOption(QColorDialog::DontUseNativeDialog, true);
    setOption(QColorDialog::ShowAlphaChannel, false);
    setModal(true);
}

void CUI_ColorPickerDlg::FinishCreate(const unsigned& rgb)
{
    setCurrentColor(QColor::fromRgb(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))));
}

QRgb CUI_ColorPickerDlg::GetSelectedColor() const
{
    const QColor chosen = selectedColor().isValid() ? selectedColor() : currentColor();
    return chosen.rgb();
}
