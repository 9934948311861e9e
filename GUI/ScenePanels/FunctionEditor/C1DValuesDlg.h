/*
 * A thin widget that pairs a frame field with a value field. All reading, writing and enabling
 * goes straight to one shared helper object, and changes come back out as a signal.
 */
#pragma once

#include "SUI_FECommon.h"
#include "SUI_FEValueFields.h"

#include <QWidget>

// The values panel of one axis of a motion or pivot path: frame (from 1)
// and value.
class C1DValuesDlg : public QWidget
{
    Q_OBJECT

public:
    // The numbers are the positions in the name and decimals lists passed to m_fields by the
    // constructor, so both must change together.
    enum enFields_t : int
    {
        kFrame = 0,
        kValue = 1
    };
    static constexpr int _iDecimals = SUI_FECommon::kDecimals;

    explicit C1DValuesDlg(QWidget* parent);

    void SetField(enFields_t field, double value, bool undefined) { m_fields.SetField(field, value, undefined); }
    double GetField(enFields_t field) const { return m_fields.GetField(field); }
    bool IsUndefined(enFields_t field) const { return m_fields.IsUndefined(field); }
    void EnableField(enFields_t field, bool enable) { m_fields.EnableField(field, enable); }
    QLineEdit* GetLineEdit(enFields_t field) const { return m_fields.GetLineEdit(field); }

Q_SIGNALS:
    void ValuesChanged(C1DValuesDlg::enFields_t pField, double pValue);

private:
    SUI_FEValueFields m_fields;
};
