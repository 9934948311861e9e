/*
 * Sets up the six fields, frame with two decimals and the rest with four, and passes each change
 * on as ValuesChanged.
 */
#include "CValuesDlg.h"

CValuesDlg::CValuesDlg(QWidget* parent)
    : QWidget(parent)
    , m_fields(this,
          {QStringLiteral("frame"), QStringLiteral("value"), QStringLiteral("dist1"), QStringLiteral("angle1"),
              QStringLiteral("dist2"), QStringLiteral("angle2")},
          {2, 4, 4, 4, 4, 4}, [this](int field, double value) { Q_EMIT ValuesChanged(enFields_t(field), value); })
{ }

void CValuesDlg::SetField(enFields_t field, double value, bool undefined)
{
    m_fields.SetField(field, value, undefined);
}
