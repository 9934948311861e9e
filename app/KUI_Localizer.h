#pragma once

#include "VYX_Localizer.h"

// The application's texts and files for the XML views: strings from the
// default table, help texts from "UI_HelpStrings", files through the skins.
class KUI_Localizer : public VYX_Localizer
{
public:
    ~KUI_Localizer() override = default;

    // The text of `id` without "&" marks (the id itself when unknown).
    QString GetString(const QString& id) const override;
    // The skin's file for `name`, or `name` when the skin has no such file.
    QString GetResourcePath(const QString& name) const override;
    QString GetHelpString(const QString& id) const override;
};
