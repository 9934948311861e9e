/*
 * Wires the two fields so that a reported field index becomes a ValuesChanged signal.
 */
#include "C1DValuesDlg.h"

C1DValuesDlg::C1DValuesDlg(QWidget* parent)
    : QWidget(parent)
    , m_fields(this, {QStringLiteral("frame"), QStringLiteral("value")}, {2, _iDecimals},
          [this](int field, double value) { Q_EMIT ValuesChanged(enFields_t(field), value); })
{ }
