#pragma once

#include "UT_String.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QToolBar>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GUT_Action;
class GUT_CmdUI;
class QComboBox;
class QToolButton;
class QWidget;

// The window tool bar of an editor frame, filled from the tool-bar
// definition file: push buttons for plain actions, checkable-looking buttons
// for toggle actions, a button with a menu for a group of actions (showing
// the last one that is on), and the camera list. Items follow their actions'
// states at idle time and perform them on the next turn of the event loop.
// Linux has no customisation sheet, so the customise command stays off.
class UI_CarbonToolBar : public QObject
{
    Q_OBJECT

public:
    struct CarbonToolBarElement
    {
        std::string m_identifier;
        UT_String m_label;
        std::vector<GUT_Action*> m_actions;
        std::vector<UT_String> m_iconNames;
    };

    UI_CarbonToolBar(QObject* parent, const char* name);
    ~UI_CarbonToolBar() override;

    void AddAllowedAction(GUT_Action* action, UT_String const& label);
    void AddAllowedActionPopup(
        std::string const& identifier, UT_String const& label, std::vector<GUT_Action*> const& actions);
    void AddAllowedCameraList(std::string const& identifier, UT_String const& label);
    void SetDefaultAction(std::vector<std::string> const& names);
    // Builds the tool bar with the default items.
    void Create(UT_String const& name);
    // Shows the tool bar at the top of `widget` (added to it when it is a
    // main window), shown or hidden as the preference of its identifier says.
    void AddToWindow(QWidget* widget);

    void OnShowHideToolbar();
    void OnUpdateShowHideToolbar(GUT_CmdUI* cmdUI);
    void OnCustomizeToolbar();
    void OnUpdateCustomizeToolbar(GUT_CmdUI* cmdUI);

    bool eventFilter(QObject* watched, QEvent* event) override;

    static void HidePopupWidgets();
    void SyncCameraControlText();
    void SyncCameraControlSelection();

    // The cached icon of an icon name, plain or with the pressed look.
    static QIcon LoadIconRef(UT_String const& iconName, UT_String const& unused, bool toggle, bool alwaysTrue);

    const std::vector<CarbonToolBarElement>& AllowedElements() const { return m_allowed; }
    const std::vector<std::string>& DefaultIdentifiers() const { return m_defaults; }
    // The tool bar; null until Create.
    QToolBar* GetToolBar() const { return m_toolBar; }
    const QString& Identifier() const { return m_identifier; }

    static std::list<UI_CarbonToolBar*> s_carbonToolBarList;

public Q_SLOTS:
    void validate();

private:
    struct Item;

    const CarbonToolBarElement* FindItemByIdetifier(const std::string& identifier) const;
    void CreateToolbarItemForIdentifier(const std::string& name);
    void CreatePushToolbarItem(const CarbonToolBarElement& element, bool toggle);
    void CreateMenuButtonToolbarItem(const CarbonToolBarElement& element);
    void CreateCameraListToolbarItem(const CarbonToolBarElement& element);
    void ValidateItem(Item& item, bool blocked);
    static void Perform(GUT_Action* action);

    // A main window that takes the tool bar may delete it first.
    QPointer<QToolBar> m_toolBar;
    QWidget* m_contentView = nullptr;
    QString m_identifier;
    std::vector<QComboBox*> m_cameraControls;
    std::vector<CarbonToolBarElement> m_allowed;
    std::vector<std::string> m_defaults;
    std::vector<std::unique_ptr<Item>> m_items;
};
