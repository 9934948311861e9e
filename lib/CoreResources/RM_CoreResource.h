#pragma once

#include <functional>
#include <vector>

#include "UT_String.h"

// Where the program's resources are. Resource names are a name, optionally
// preceded by folders and "/"; a language variant under `<root>/<lang>/` is
// found before the shared one under `<root>/`. Results are absolute paths
// with "/" separators, empty when nothing was found.
class RM_CoreResource
{
public:
    // The resolver of skin resources (the GUI's skins manager installs it);
    // it turns a name such as "backgrounds/" into a full path.
    using SkinResolver = std::function<UT_String(const UT_String& name)>;

    static UT_String RM_GetResourcePath(UT_String name);
    static UT_String RM_GetResourceFolderPath();
    // The resources folder followed by "/Styles/".
    static UT_String RM_StyleSheetPath();
    // The folder "Tutorials" beside the resources folder, ending in "/".
    static UT_String RM_TutorialPath();
    // The background pictures of the current skin: the installed skin
    // resolver's answer, or the default skin's folder without one.
    static UT_String RM_AppBGPixFolderPath();
    static UT_String RM_DazazurArPath();
    // The readable "*.xml" files of the "add-ons" folder, by name ignoring
    // case.
    static std::vector<UT_String> RM_GoodiesFilesList();
    // The "*.kvc" catalogues in the sub-folders of "Templates" and then
    // "LocalizedTemplates", ordered by the name of their folder (equal names
    // keep that order).
    static std::vector<UT_String> RM_TemplateCatalogFilesList();

    static void SetSkinResolver(SkinResolver resolver);
};
