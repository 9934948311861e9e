#pragma once

#include "VYX_WidgetBuilder.h"

// Builds "combobox": an empty combo box the owner fills.
class VYX_ComboBoxBuilder : public VYX_WidgetBuilder
{
protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
        const QString& name, Qt::WindowFlags flags, VYX_Style* style) const override;
};
