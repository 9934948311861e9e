#pragma once

#include <QDialog>
#include <QRgb>

class CUI_ColorPreview;
class CUI_ColorSampling;

// The modal colour picker: the user points into the skin's picture of
// colours and a swatch previews the colour under the pointer. Its content is
// the XML view of the user level; the view's own buttons accept or reject.
class CUI_ColorPickerDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CUI_ColorPickerDlg(QWidget* parent);

    // Builds the view and starts on the colour (the toolkit's packed value,
    // alpha included). Called once, before the dialog runs.
    virtual void FinishCreate(const unsigned int& initialColour);
    // The picture's pixel the user chose, alpha included; the initial colour
    // while none was chosen or when the view brought no picture.
    QRgb GetSelectedColor() const;

    // The view file of a user level; empty for a level without one.
    static QString ViewNameForLevel(int level);

    CUI_ColorSampling* GetSampling() const { return m_sampling; }
    CUI_ColorPreview* GetPreview() const { return m_preview; }

public Q_SLOTS:
    void OnNewSelectedColor();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CUI_ColorPreview* m_preview = nullptr;
    CUI_ColorSampling* m_sampling = nullptr;
    QRgb m_initialColor = 0;
};
