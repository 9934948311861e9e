#pragma once

#include <QString>

// Turns the string ids, help ids and resource names of XML views into display
// texts, tooltips and file paths. One instance is registered for the whole
// program; this base returns every argument unchanged, so an absent attribute
// (a null text) stays null.
class VYX_Localizer
{
public:
    virtual ~VYX_Localizer() = default;

    virtual QString GetString(const QString& text) const;
    virtual QString GetResourcePath(const QString& name) const;
    virtual QString GetHelpString(const QString& id) const;

    // Deletes the registered instance and makes `localizer` the instance;
    // the class owns it from then on.
    static void Register(VYX_Localizer* localizer);
    // The registered instance; a base localizer when none was registered.
    static VYX_Localizer* Instance();
};
