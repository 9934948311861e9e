/*
 * Presents six numeric fields of a key as one widget. The enum value picks the field, and m_fields
 * does the work behind every accessor and slot. Its callback, set in the constructor, raises
 * ValuesChanged with the field and its new number.
 */
#pragma once

#include "SUI_FEValueFields.h"

#include <QWidget>

// The values panel of a 1-D function key: frame (from 1), value and the two
// bezier handles as distance and angle. A committed field is announced by
// ValuesChanged.
class CValuesDlg : public QWidget
{
    Q_OBJECT

public:
    // These numbers index the name and decimals lists given to m_fields, so a reordered or added
    // field needs the same change in both lists.
    enum enFields_t : int
    {
        kFrame = 0,
        kValue = 1,
        kDist1 = 2,
        kAngle1 = 3,
        kDist2 = 4,
        kAngle2 = 5
    };

    explicit CValuesDlg(QWidget* parent);

    // A field outside 0 to 5 does nothing.
    void SetField(enFields_t field, double value, bool undefined);
    double GetField(enFields_t field) const { return m_fields.GetField(field); }
    bool IsUndefined(enFields_t field) const { return m_fields.IsUndefined(field); }
    void EnableField(enFields_t field, bool enable) { m_fields.EnableField(field, enable); }
    QLineEdit* GetLineEdit(enFields_t field) const { return m_fields.GetLineEdit(field); }

Q_SIGNALS:
    // The enum is written with its class name because string-based connections compare signatures
    // as text.
    void ValuesChanged(CValuesDlg::enFields_t pField, double pValue);

public Q_SLOTS:
    // Each field has a pair of slots, one for Return and one for lost focus, that only supply the
    // field's index to the shared handlers.
    void OnFrameReturnPressed() { m_fields.OnReturnPressed(kFrame); }
    void OnFrameLostFocus() { m_fields.OnLostFocus(kFrame); }
    void OnValueReturnPressed() { m_fields.OnReturnPressed(kValue); }
    void OnValueLostFocus() { m_fields.OnLostFocus(kValue); }
    void OnDist1ReturnPressed() { m_fields.OnReturnPressed(kDist1); }
    void OnDist1LostFocus() { m_fields.OnLostFocus(kDist1); }
    void OnAngle1ReturnPressed() { m_fields.OnReturnPressed(kAngle1); }
    void OnAngle1LostFocus() { m_fields.OnLostFocus(kAngle1); }
    void OnDist2ReturnPressed() { m_fields.OnReturnPressed(kDist2); }
    void OnDist2LostFocus() { m_fields.OnLostFocus(kDist2); }
    void OnAngle2ReturnPressed() { m_fields.OnReturnPressed(kAngle2); }
    void OnAngle2LostFocus() { m_fields.OnLostFocus(kAngle2); }

private:
    SUI_FEValueFields m_fields;
};
