/*
 * Keeps the program's one localizer in a function-local static, created on first use, and supplies
 * the pass-through lookups that apply until another is registered.
 */
#include "VYX_Localizer.h"

#include <memory>

namespace {
std::unique_ptr<VYX_Localizer>& RegisteredLocalizer()
{
    static std::unique_ptr<VYX_Localizer> s_instance;
    return s_instance;
}
} // namespace

QString VYX_Localizer::GetString(const QString& text) const
{
    return text;
}

QString VYX_Localizer::GetResourcePath(const QString& name) const
{
    return name;
}

QString VYX_Localizer::GetHelpString(const QString& id) const
{
    return id;
}

void VYX_Localizer::Register(VYX_Localizer* localizer)
{
    std::unique_ptr<VYX_Localizer>& instance = RegisteredLocalizer();
    // Registering the current instance again must do nothing, as reset() would delete the very
    // object it is to keep. Null drops the instance, and the next Instance() call makes a base
    // one.
    if (instance.get() != localizer)
        instance.reset(localizer);
}

VYX_Localizer* VYX_Localizer::Instance()
{
    std::unique_ptr<VYX_Localizer>& instance = RegisteredLocalizer();
    if (!instance)
        instance = std::make_unique<VYX_Localizer>();
    return instance.get();
}
