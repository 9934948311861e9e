#include "VYX_LineEditBuilder.h"

#include "VYX_LineEdit.h"
#include "VYX_Localizer.h"

QWidget* VYX_LineEditBuilder::_build(const QDomNode&, const QDomElement& element, QWidget*, QWidget* parent,
    const QString& name, Qt::WindowFlags, VYX_Style*) const
{
    auto* edit = new VYX_LineEdit(parent, name);
    const VYX_Localizer* localizer = VYX_Localizer::Instance();
    // A localizer may answer an absent attribute with an empty text; only
    // what the element says changes the field (an absent "maxlength" read
    // as 0 would make a field nobody can type into).
    const QString align = attribute(element, QStringLiteral("align"));
    if (!align.isNull() && !localizer->GetString(align).isNull()) {
        if (align == QLatin1String("left"))
            edit->setAlignment(Qt::AlignLeft);
        else if (align == QLatin1String("center"))
            edit->setAlignment(Qt::AlignCenter);
        else
            edit->setAlignment(Qt::AlignRight);
    }
    const QString maxLength = attribute(element, QStringLiteral("maxlength"));
    if (!maxLength.isNull()) {
        const QString localized = localizer->GetString(maxLength);
        if (!localized.isNull())
            edit->setMaxLength(number(localized));
    }
    return edit;
}
