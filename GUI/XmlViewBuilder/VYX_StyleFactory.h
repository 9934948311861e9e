#pragma once

#include "VYX_Style.h"

#include <QString>

#include <map>
#include <memory>

// The named styles of the current skin's "styles.xml": loaded on first use,
// one instance kept per lower-cased name, copies handed out.
class VYX_StyleFactory
{
public:
    // A new copy of the style, owned by the caller; null for a null or
    // unknown name (also when "styles.xml" is missing or damaged).
    static VYX_Style* getStyle(const QString& name);
    // Reads the styles of the file; images resolve against its folder.
    static bool loadStyles(const QString& path);
    // Forgets every style, so that the next lookup reads the file afresh.
    static void Reset();

private:
    static std::map<QString, std::unique_ptr<VYX_Style>> _styles;
    static bool _init;
};
