#pragma once

#include "UT_String.h"

#include <QCursor>
#include <QIcon>
#include <QString>

#include <map>
#include <string>
#include <vector>

class GUT_PopupMenu;
class QDomElement;
class QObject;
class QWidget;
class UI_Accelerators;
class UI_CarbonToolBar;

// The loaders of the resource files the user interface is made of: the
// action, menu and tool-bar definition files, the icon sets of the current
// theme, cursors and the theme style sheet. A broken definition file raises
// std::runtime_error with a fixed text at its first problem.
class RM_GuiResource
{
public:
    // What the menu loader reports for one top menu.
    struct tMenuBarElem
    {
        int m_itemId = -1;
        GUT_PopupMenu* m_menu = nullptr;
    };

    // Installs the skins manager as the core's skin resolver, the icon
    // loaders as the actions' icon builder and the cursor manager. Called
    // once at start-up, before the actions are loaded.
    static void RM_InstallGuiResources();

    // Icons of the current theme: faded in normal mode, unchanged when
    // active, empty when disabled, with a ".small" companion when the image
    // has the current icon size. Empty when an image is missing. The colour
    // takes no part in the result.
    static QIcon RM_LoadFadeWhiteIconSet(const UT_String& name, const unsigned& colour);
    static QIcon RM_LoadFadeToggleWhiteIconSet(
        const UT_String& name, const UT_String& toggledName, const unsigned& colour);
    static QIcon RM_LoadFadeToggleWhiteIconSet(const UT_String& name, const unsigned& colour);
    // An action's icon set, as the loaders above give it for an action that
    // is or is not checkable, built when it is first drawn or asked about:
    // few of the program's actions show their icon at start-up.
    static QIcon RM_LoadActionIcon(
        const UT_String& name, const UT_String& toggledName, bool checkable, unsigned colour);

    // The image "cursors/macos/<name>" with that hot spot.
    static QCursor RM_LoadCursor(const UT_String& name, int hotX, int hotY);

    // The current theme's style sheet with each <image>name</image> replaced
    // by the image's place in the current skin; empty when unreadable.
    static QString RM_LoadCurrentStyle();

    // Elements for another platform than "macos" or another product than
    // "full" are skipped with their content.
    static bool RM_IsOnValidPlatform(const QDomElement& element);
    static bool RM_IsValidProduct(const QDomElement& element);

    static void RM_LoadActions(const UT_String& path, UI_Accelerators& table, QObject* parent);
    static void RM_LoadMenus(
        const UT_String& path, const UI_Accelerators& table, QWidget* target, std::map<UT_String, tMenuBarElem>* menus);
    static void RM_LoadToolBars(UI_CarbonToolBar* bar, const UT_String& path, const UI_Accelerators& table);
    static UT_String RM_LoadToolBarsInternal(
        UI_CarbonToolBar* bar, const UT_String& path, const UI_Accelerators& table, std::vector<std::string>* defaults);
};
