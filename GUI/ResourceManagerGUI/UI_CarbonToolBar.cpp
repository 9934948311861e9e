/*
 * Builds a window tool bar from a table of permitted elements and keeps its widgets in step with
 * the actions behind them. The AddAllowed methods and SetDefaultAction must run before Create,
 * because Create turns the default identifiers into widgets once and does not look at later
 * additions; AddToWindow then places the finished bar. Each created widget gets an Item record,
 * which validate walks at idle time to refresh enabled state, icon and text. Clicks go the other
 * way, through Perform to the action. Camera combos are also listed apart, so that the two Sync
 * methods can copy the camera model into them.
 */
#include "UI_CarbonToolBar.h"

#include "CameraListWidgetMac.h"
#include "GUT_Action.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "PR_Preferences.h"
#include "PR_PrefsGUI.h"
#include "RM_RenderResource.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSizePolicy>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>

#include <algorithm>

// Holds non-owning pointers: the constructor adds an instance and the destructor takes it out
// again.
std::list<UI_CarbonToolBar*> UI_CarbonToolBar::s_carbonToolBarList;

namespace {

const UT_String kGeneral(u"General");
// Prefix and name together form the bar's object name, which is also the key of its visibility
// preference, so changing the prefix loses the saved choices.
const char* const kIdentifierPrefix = "org.pellar.toolbar.";

// Falls back to the first action's text when the element has no label, so an element with neither
// label nor action must not be passed; the camera list therefore handles its label itself.
QString ActionLabel(const UI_CarbonToolBar::CarbonToolBarElement& element)
{
    return element.m_label.empty() ? element.m_actions.front()->text() : element.m_label.ToQString();
}

// True while a modal dialog or a popup is open, including the menu of one of this bar's own
// buttons.
bool Blocked()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

} // namespace

// Links one tool-bar widget to its actions. Either m_button or m_combo is set, never both, and
// both are guarded pointers because the tool bar owns the widgets and may be destroyed before this
// record.
struct UI_CarbonToolBar::Item
{
    enum Kind
    {
        kPush,
        kToggle,
        kMenuButton,
        kCameraList
    };
    Kind m_kind = kPush;
    std::vector<GUT_Action*> m_actions;
    // For a toggle, index 0 is the off icon and index 1 the on icon; for a menu button, index i
    // belongs to m_actions[i].
    std::vector<QIcon> m_icons;
    QPointer<QToolButton> m_button;
    QPointer<QComboBox> m_combo;
    // The state whose icon is on the button now. It starts as false to match the off icon set at
    // creation, so an action that is already on gets its icon at the first validation that finds
    // it enabled.
    bool m_toggleState = false;
    // Index of the action whose icon the menu button shows; -1 until one has been found on, and
    // until then the button has no icon.
    int m_currentIndex = -1;
};

UI_CarbonToolBar::UI_CarbonToolBar(QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
    s_carbonToolBarList.push_back(this);
}

UI_CarbonToolBar::~UI_CarbonToolBar()
{
    s_carbonToolBarList.remove(this);
    // Deleting the bar here, while the members still exist, matters: the combos' destroyed signals
    // run a lambda that edits m_cameraControls. If a window has already deleted the bar, the
    // guarded pointer is null and the delete does nothing.
    delete m_toolBar.data();
}

// The action's object name becomes the identifier that the default list must use. A second icon
// name is stored only for a toggle action that has its own pressed icon.
void UI_CarbonToolBar::AddAllowedAction(GUT_Action* action, UT_String const& label)
{
    CarbonToolBarElement element {action->objectName().toStdString(), label, {action}, {action->GetIconName()}};
    if (action->isToggleAction() && !action->GetIconNameToggle().empty())
        element.m_iconNames.push_back(action->GetIconNameToggle());
    m_allowed.push_back(std::move(element));
}

void UI_CarbonToolBar::AddAllowedActionPopup(
    std::string const& identifier, UT_String const& label, std::vector<GUT_Action*> const& actions)
{
    CarbonToolBarElement element {identifier, label, actions, {}};
    // One icon name per action keeps both lists the same length, which is required before a menu
    // button is built.
    for (GUT_Action* action : actions)
        element.m_iconNames.push_back(action->GetIconName());
    m_allowed.push_back(std::move(element));
}

void UI_CarbonToolBar::AddAllowedCameraList(std::string const& identifier, UT_String const& label)
{
    // Having neither actions nor icons is what marks an element as the camera list when the items
    // are created.
    m_allowed.push_back({identifier, label, {}, {}});
}

void UI_CarbonToolBar::SetDefaultAction(std::vector<std::string> const& names)
{
    m_defaults = names;
}

void UI_CarbonToolBar::Create(UT_String const& name)
{
    m_identifier = QString::fromLatin1(kIdentifierPrefix) + name.ToQString();
    // The bar has no parent yet; AddToWindow gives it one, and until then only the destructor
    // would free it.
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(m_identifier);
    const int size = PR_PrefsGUI::GetInstance()->CurrentIconSizeInt();
    // Size and style have to be set before the items are made, since each button copies them from
    // the bar.
    m_toolBar->setIconSize(QSize(size, size));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    for (const std::string& identifier : m_defaults)
        CreateToolbarItemForIdentifier(identifier);
    // The leading 1 is the code that Qt's SLOT macro puts before a slot signature, so this names
    // the validate slot in string form.
    GUT_IdleTimeValidator::GetInstance()->ConnectItem(this, "1validate()");
}

void UI_CarbonToolBar::AddToWindow(QWidget* widget)
{
    if (!m_toolBar || !widget)
        return;
    if (auto* window = qobject_cast<QMainWindow*>(widget))
        window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    else
        m_toolBar->setParent(widget);
    // The filter lets eventFilter answer What's This queries sent to this widget.
    widget->installEventFilter(this);
    m_contentView = widget;
    const int32_t shown = PR_Preferences::GetInstance().LoadUserPref(kGeneral, UT_String(m_identifier), 1);
    // Any nonzero preference shows the bar; OnShowHideToolbar stores 1 or 0 under the same key.
    m_toolBar->setVisible(shown != 0);
}

// The built-in names are tested first, so an allowed element with one of those names would not be
// reached. An identifier that matches nothing is skipped without an error.
void UI_CarbonToolBar::CreateToolbarItemForIdentifier(const std::string& name)
{
    if (name == "separator") {
        m_toolBar->addSeparator();
        return;
    }
    if (name == "space" || name == "flexible_space") {
        auto* space = new QWidget(m_toolBar);
        // A fixed space is half an icon wide, for example 16 pixels for 32-pixel icons, while the
        // flexible one takes up whatever room is left.
        if (name == "space")
            space->setFixedWidth(PR_PrefsGUI::GetInstance()->CurrentIconSizeInt() / 2);
        else
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_toolBar->addWidget(space);
        return;
    }
    // No customisation sheet here: its item has nothing to open.
    if (name == "customize")
        return;
    const CarbonToolBarElement* element = FindItemByIdetifier(name);
    if (!element)
        return;
    // The shape of the element selects the widget: one action gives a push or toggle button, two
    // or more with as many icons give a menu button, and no actions and no icons give the camera
    // list. Any other mix is dropped, because the menu code indexes icons by action.
    const std::size_t actions = element->m_actions.size();
    if (actions == 1)
        CreatePushToolbarItem(*element, element->m_actions.front()->isToggleAction());
    else if (actions >= 2 && element->m_iconNames.size() == actions)
        CreateMenuButtonToolbarItem(*element);
    else if (actions == 0 && element->m_iconNames.empty())
        CreateCameraListToolbarItem(*element);
}

// Returns the first match when identifiers repeat. The pointer leads into m_allowed, so adding
// another element may invalidate it.
const UI_CarbonToolBar::CarbonToolBarElement* UI_CarbonToolBar::FindItemByIdetifier(const std::string& identifier) const
{
    const auto it = std::find_if(m_allowed.begin(), m_allowed.end(),
        [&identifier](const CarbonToolBarElement& e) { return e.m_identifier == identifier; });
    return it == m_allowed.end() ? nullptr : &*it;
}

void UI_CarbonToolBar::Perform(GUT_Action* action)
{
    // In What's This mode a click asks for help, so the text is shown and the action does not run.
    if (QWhatsThis::inWhatsThisMode()) {
        QWhatsThis::showText(QCursor::pos(), action->whatsThis());
        return;
    }
    HidePopupWidgets();
    // The delay lets the click handler return before the action starts, as an action may open a
    // dialog or destroy widgets. Passing the action as context drops the call if it is deleted in
    // the meantime.
    QTimer::singleShot(0, action, &GUT_Action::activateAction);
}

void UI_CarbonToolBar::CreatePushToolbarItem(const CarbonToolBarElement& element, bool toggle)
{
    auto item = std::make_unique<Item>();
    item->m_kind = toggle ? Item::kToggle : Item::kPush;
    item->m_actions = element.m_actions;
    GUT_Action* action = element.m_actions.front();
    item->m_icons.push_back(LoadIconRef(element.m_iconNames.front(), {}, false, true));
    if (toggle) {
        // With icon names {a, b} the on icon is b drawn plainly; with {a} alone it is a drawn with
        // the pressed look.
        const bool ownToggleIcon = element.m_iconNames.size() > 1;
        item->m_icons.push_back(LoadIconRef(element.m_iconNames[ownToggleIcon ? 1 : 0], {}, !ownToggleIcon, true));
    }
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(QString::fromStdString(element.m_identifier));
    button->setIcon(item->m_icons.front());
    button->setText(ActionLabel(element));
    button->setToolTip(action->toolTip());
    button->setWhatsThis(action->toolTip());
    button->setToolButtonStyle(m_toolBar->toolButtonStyle());
    button->setIconSize(m_toolBar->iconSize());
    // The action is the connection's context, so the lambda cannot run with a dead action pointer.
    connect(button, &QToolButton::clicked, action, [action] { Perform(action); });
    m_toolBar->addWidget(button);
    item->m_button = button;
    m_items.push_back(std::move(item));
}

// Each menu entry performs its own action; the button only opens the menu. No icon is set here:
// ValidateItem picks one once an action is on.
void UI_CarbonToolBar::CreateMenuButtonToolbarItem(const CarbonToolBarElement& element)
{
    auto item = std::make_unique<Item>();
    item->m_kind = Item::kMenuButton;
    item->m_actions = element.m_actions;
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(QString::fromStdString(element.m_identifier));
    auto* menu = new QMenu(button);
    for (std::size_t i = 0; i < element.m_actions.size(); ++i) {
        GUT_Action* action = element.m_actions[i];
        item->m_icons.push_back(LoadIconRef(element.m_iconNames[i], {}, false, true));
        QAction* entry = menu->addAction(item->m_icons.back(), action->text());
        connect(entry, &QAction::triggered, action, [action] { Perform(action); });
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setText(ActionLabel(element));
    button->setToolTip(element.m_actions.front()->toolTip());
    button->setToolButtonStyle(m_toolBar->toolButtonStyle());
    button->setIconSize(m_toolBar->iconSize());
    m_toolBar->addWidget(button);
    item->m_button = button;
    m_items.push_back(std::move(item));
}

void UI_CarbonToolBar::CreateCameraListToolbarItem(const CarbonToolBarElement& element)
{
    auto item = std::make_unique<Item>();
    item->m_kind = Item::kCameraList;
    auto* combo = new QComboBox(m_toolBar);
    combo->setObjectName(QString::fromStdString(element.m_identifier));
    combo->setFixedWidth(108);
    if (!element.m_label.empty())
        combo->setAccessibleName(element.m_label.ToQString());
    // Only a choice of the user reaches the model's listeners.
    connect(combo, &QComboBox::activated, this, [](int index) {
        if (CameraListWidgetMac* model = CameraListWidgetMac::GetInstance())
            model->UserChose(index);
    });
    // m_cameraControls holds plain pointers, so a combo has to leave it when destroyed. Only the
    // address is compared, since the object is no longer a QComboBox at that point.
    connect(combo, &QObject::destroyed, this, [this, combo] {
        m_cameraControls.erase(
            std::remove(m_cameraControls.begin(), m_cameraControls.end(), combo), m_cameraControls.end());
    });
    m_toolBar->addWidget(combo);
    item->m_combo = combo;
    m_items.push_back(std::move(item));
    // The combo must be in the list before the sync calls, which fill just the registered combos.
    m_cameraControls.push_back(combo);
    SyncCameraControlText();
    SyncCameraControlSelection();
}

QIcon UI_CarbonToolBar::LoadIconRef(UT_String const& iconName, UT_String const&, bool toggle, bool)
{
    static std::map<UT_String, QIcon> s_iconMap;
    static std::map<UT_String, QIcon> s_iconMapToggle;
    // The same icon name can be needed in both looks, so each look has its own cache. The name
    // alone is the key: theme path and palette colour count only at the first load.
    auto& cache = toggle ? s_iconMapToggle : s_iconMap;
    const auto it = cache.find(iconName);
    if (it != cache.end())
        return it->second;
    QString relative = (PR_PrefsGUI::GetInstance()->CurrentThemePath() + iconName).ToQString();
    // Leading slashes are stripped to make the path relative, so "/a/b.png" becomes "a/b.png".
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const RM_RenderResource::RM_Fade fade(1);
    const unsigned colour = QApplication::palette().color(QPalette::Current, QPalette::Button).rgba();
    const QImage image = toggle ? RM_RenderResource::RM_LoadFadeToggleWhiteImage(UT_String(relative), fade, colour)
                                : RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(relative), fade, colour);
    QIcon icon;
    if (!image.isNull())
        icon.addPixmap(QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32)));
    // An image that failed to load is cached as an empty icon, so later calls do not try the disk
    // again.
    cache.emplace(iconName, icon);
    return icon;
}

void UI_CarbonToolBar::validate()
{
    if (!m_toolBar)
        return;
    // Tested once per pass so that all items see the same answer.
    const bool blocked = Blocked();
    for (const std::unique_ptr<Item>& item : m_items)
        ValidateItem(*item, blocked);
}

void UI_CarbonToolBar::ValidateItem(Item& item, bool blocked)
{
    // Both pointers are null once the widget is gone, and the record is then skipped.
    QWidget* widget = item.m_button ? static_cast<QWidget*>(item.m_button) : item.m_combo.data();
    if (!widget)
        return;
    // Only the enabled flag changes here; icons and text stay, and the next unblocked pass works
    // out the real state from the actions.
    if (blocked) {
        widget->setEnabled(false);
        return;
    }
    if (item.m_kind == Item::kCameraList) {
        widget->setEnabled(true);
        return;
    }
    if (item.m_actions.size() == 1) {
        GUT_Action* action = item.m_actions.front();
        // The action has to update itself first, since isEnabled, isOn and text are read from it
        // below.
        action->validateAction();
        const bool enabled = action->isEnabled();
        if (widget->isEnabled() != enabled)
            widget->setEnabled(enabled);
        // Two icons occur only on toggle buttons. A change made while the action is disabled is
        // not shown until it is enabled again, because m_toggleState keeps the old value.
        if (enabled && item.m_icons.size() == 2 && item.m_toggleState != action->isOn()) {
            item.m_toggleState = action->isOn();
            item.m_button->setIcon(item.m_icons[item.m_toggleState ? 1 : 0]);
        }
        if (item.m_button->text() != action->text())
            item.m_button->setText(action->text());
        return;
    }
    int chosen = -1;
    bool anyEnabled = false;
    // The loop has no early exit, as every action needs validating. With states on, off, on,
    // chosen ends as 2.
    for (std::size_t i = 0; i < item.m_actions.size(); ++i) {
        item.m_actions[i]->validateAction();
        anyEnabled = anyEnabled || item.m_actions[i]->isEnabled();
        if (item.m_actions[i]->isOn())
            chosen = static_cast<int>(i);
    }
    if (widget->isEnabled() != anyEnabled)
        widget->setEnabled(anyEnabled);
    // When no action is on, the button keeps the icon it showed last.
    if (anyEnabled && chosen != -1 && chosen != item.m_currentIndex) {
        item.m_currentIndex = chosen;
        item.m_button->setIcon(item.m_icons[static_cast<std::size_t>(chosen)]);
    }
}

void UI_CarbonToolBar::HidePopupWidgets()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        // Hiding one popup can make the one beneath it active, hence the loop. An active popup
        // that is already invisible would not be changed by hide and would keep the loop going for
        // ever.
        if (!popup->isVisible())
            break;
        popup->hide();
    }
}

void UI_CarbonToolBar::SyncCameraControlText()
{
    CameraListWidgetMac* model = CameraListWidgetMac::GetInstance();
    for (QComboBox* combo : m_cameraControls) {
        combo->clear();
        if (!model)
            continue;
        for (const UT_String& name : model->cameraList())
            combo->addItem(name.ToQString());
    }
    // Clearing and refilling a combo loses its selection, so it is set again from the model.
    SyncCameraControlSelection();
}

void UI_CarbonToolBar::SyncCameraControlSelection()
{
    CameraListWidgetMac* model = CameraListWidgetMac::GetInstance();
    const int current = model ? model->currentItem() : -1;
    // An index past the end selects nothing: with 3 entries, 2 is kept and 3 becomes -1. This
    // covers a model whose selection is ahead of the texts in the combos.
    for (QComboBox* combo : m_cameraControls)
        combo->setCurrentIndex(current < combo->count() ? current : -1);
}

void UI_CarbonToolBar::OnShowHideToolbar()
{
    if (!m_toolBar)
        return;
    // isHidden reports the bar's own flag, whereas isVisible would also be false when just the
    // parent window is not shown.
    const bool show = m_toolBar->isHidden();
    m_toolBar->setVisible(show);
    PR_Preferences::GetInstance().StoreUserPref(kGeneral, UT_String(m_identifier), show ? 1 : 0);
}

void UI_CarbonToolBar::OnUpdateShowHideToolbar(GUT_CmdUI* cmdUI)
{
    if (!m_toolBar) {
        cmdUI->SetEnabled(false);
        return;
    }
    const bool visible = !m_toolBar->isHidden();
    cmdUI->SetEnabled(true);
    cmdUI->SetCheck(visible, true);
    // The text names what the command would do next, so a visible bar gets the "hide" wording.
    const UT_String format
        = UT_LoadString(UT_String(visible ? u"IDS_COMMON_SHOWHIDE_HIDE" : u"IDS_COMMON_SHOWHIDE_SHOW"));
    cmdUI->SetText(UT_FormatMessage(format, UT_LoadString(UT_String(u"IDS_VIEWTOOLBAR_SHOWHIDE"))));
    // A dialog over this window owns the keyboard and the mouse.
    if (m_contentView && QApplication::activeModalWidget()
        && QApplication::activeModalWidget()->parentWidget() == m_contentView->window())
        cmdUI->SetEnabled(false);
}

void UI_CarbonToolBar::OnCustomizeToolbar()
{
    // There is no customisation sheet to open on this platform.
}

void UI_CarbonToolBar::OnUpdateCustomizeToolbar(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(false);
}

bool UI_CarbonToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the query tells Qt that help is available here; other events pass on unchanged.
    if (event->type() == QEvent::QueryWhatsThis) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
