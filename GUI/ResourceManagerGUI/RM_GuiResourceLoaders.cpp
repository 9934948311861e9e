/*
 * Turns XML definition files into actions, menus and tool bars. ReadRoot opens and checks a file,
 * then the loader walks its elements in file order and raises through Fail at the first problem.
 * Actions must be loaded first: they go into the UI_Accelerators table by id, and menus and tool
 * bars look them up there, where an unknown id is an error. Nothing is rolled back on an error, so
 * what was added before it stays.
 */
#include "RM_GuiResource.h"

#include "GUT_Action.h"
#include "GUT_ActionTarget.h"
#include "GUT_PopupMenu.h"
#include "PR_Config.h"
#include "PR_PrefsGUI.h"
#include "RM_CoreResource.h"
#include "UI_Accelerators.h"
#include "UI_CarbonToolBar.h"
#include "UT_LoadString.h"
#include "UT_ReadXml.h"

#include <QDomDocument>
#include <QFile>
#include <QMenuBar>

#include <stdexcept>

namespace {

const char* const kHelpTable = "UI_HelpStrings";

// Never returns, so code after a failed check can rely on the condition: BuildMenu uses its action
// right after the null test.
[[noreturn]] void Fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// Definition files are small and shallow; menus nest a few levels. Deeper
// or larger files, and elements with more attributes than any definition
// has, are refused as unreadable before the DOM reader and the recursive
// menu builder could exhaust the stack or the memory.
constexpr int kMaxDepth = 64;
// 8,388,608 bytes; a file of exactly this size is still read, one byte more is refused.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

// Opens and parses a definition file; `what` names it in the error texts.
QDomElement ReadRoot(QDomDocument& document, const UT_String& path, const char* what, const char* rootName)
{
    // The document belongs to the caller, who keeps it while walking the returned element.
    QFile file(RM_CoreResource::RM_GetResourcePath(path).ToQString());
    if (!file.open(QIODevice::ReadOnly))
        Fail(std::string("cannot open ") + what + " definition file");
    // A sequential device has no dependable size to test. Both refusals become an empty array,
    // which the next check reports as a parsing error, just like a file that is really empty.
    const QByteArray bytes = file.isSequential() || file.size() > kMaxBytes ? QByteArray() : file.readAll();
    if (bytes.isEmpty() || !UT_ReadXmlBytes(bytes, document, kMaxDepth))
        Fail(std::string("error while parsing ") + what + " definition file");
    QDomElement root = document.documentElement();
    // Stops a well-formed file of the wrong kind, such as a menu file given to the action loader.
    if (root.tagName() != QLatin1String(rootName))
        Fail(std::string("error while parsing ") + what + " definition file, invalid root element");
    return root;
}

// The action and menu loaders ask this before they look at the tag name, so an unknown element
// marked for another platform is skipped and does not raise an error.
bool Passes(const QDomElement& element)
{
    return RM_GuiResource::RM_IsOnValidPlatform(element) && RM_GuiResource::RM_IsValidProduct(element);
}

QString Text(const QString& id)
{
    return UT_LoadString(UT_String(id)).ToQString();
}

QString HelpText(const QString& id)
{
    return UT_LoadString(UT_String(id), kHelpTable).ToQString();
}

// A single comma would read as an empty two-key sequence.
QKeySequence Shortcut(const QString& accel)
{
    // Other text goes through unchanged; an empty one gives an empty sequence, which means no
    // shortcut.
    return QKeySequence(accel == QLatin1String(",") ? QStringLiteral(",,") : accel);
}

// Qt's SLOT() macro puts a "1" before the signature, and text read from a file has to get it here:
// "undo()" becomes "1undo()".
std::string Slot(const QString& signature)
{
    return "1" + signature.toStdString();
}

// Writes `mode` only on a match, so the caller must not read it after false. The comparison is
// exact, including case.
bool ParseMode(const QString& id, UI_Accelerators::Mode& mode)
{
    static const std::pair<const char*, UI_Accelerators::Mode> kModes[] = {
        {"global", UI_Accelerators::kGlobal},
        {"drawing-mode", UI_Accelerators::kDrawingMode},
        {"sceneplanning-mode", UI_Accelerators::kScenePlanningMode},
        {"other", UI_Accelerators::kOther},
    };
    for (const auto& [name, value] : kModes) {
        if (id == QLatin1String(name)) {
            mode = value;
            return true;
        }
    }
    return false;
}

// Checks the three required attributes before creating anything, so a bad element leaves no
// half-made action behind. The finished action is entered in the table under its id, the key by
// which menus and tool bars find it.
void BuildAction(const QDomElement& element, UI_Accelerators::Mode mode, const QString& category,
    UI_Accelerators& table, QObject* parent)
{
    const QString id = element.attribute(QStringLiteral("id"));
    const QString textId = element.attribute(QStringLiteral("text"));
    const QString slot = element.attribute(QStringLiteral("slot"));
    if (id.isEmpty())
        Fail("action with no id");
    if (slot.isEmpty())
        Fail("action with no slot");
    if (textId.isEmpty())
        Fail("action with no text");
    const QString shortDesc = element.attribute(QStringLiteral("short-desc"));
    const QString longDesc = element.attribute(QStringLiteral("long-desc"));
    const QString whatsThis = element.attribute(QStringLiteral("whatsthis"));
    // Governs the "whatsthis" and tool-tip texts only; the status tip is set whatever its value.
    const bool helpTexts = PR_ConfigBool(UT_ConfigKey::kActionHelpTexts, true);

    // The icon loaders read the current theme.
    PR_PrefsGUI::GetInstance();
    auto* action = new GUT_Action(
        Text(textId), Shortcut(element.attribute(QStringLiteral("accel"))), parent, id.toUtf8().constData());
    // Only the exact text "true" makes a toggle action; a missing attribute or "True" does not.
    action->setToggleAction(element.attribute(QStringLiteral("toggle")) == QLatin1String("true"));
    action->SetIconName(UT_String(element.attribute(QStringLiteral("icon"))),
        UT_String(element.attribute(QStringLiteral("iconToggle"))));
    if (!whatsThis.isEmpty() && helpTexts)
        action->setWhatsThis(HelpText(whatsThis));
    if (!shortDesc.isEmpty() && helpTexts)
        action->setToolTip(HelpText(shortDesc));
    if (!longDesc.isEmpty())
        action->setStatusTip(HelpText(longDesc));
    action->Connect(GUT_ActionTarget(element.attribute(QStringLiteral("target")).toStdString()), Slot(slot).c_str());

    QString description;
    // A lookup that gives back the id itself counts as no text found, and the action's label is
    // used instead. Without a "long-desc" the description stays empty.
    if (!longDesc.isEmpty()) {
        const QString help = HelpText(longDesc);
        description = help != longDesc ? help : action->text();
    }
    table.Add(id, mode, category, description, action);
}

// Calls itself for nested menus, to a depth bounded by kMaxDepth in ReadRoot. `text` is the
// untranslated string id: it stays as the object name, while the title is only provisional until
// the caller sets the translated one.
GUT_PopupMenu* BuildMenu(const UI_Accelerators& table, const QDomElement& body, QWidget* parent, const UT_String& text)
{
    auto* menu = new GUT_PopupMenu(parent, text.utf8().c_str());
    menu->setObjectName(text.ToQString());
    menu->setTitle(text.ToQString());
    for (QDomElement child = body.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (!Passes(child))
            continue;
        const QString name = child.tagName();
        if (name == QLatin1String("element")) {
            const QString actionId = child.attribute(QStringLiteral("action"));
            // An action id takes precedence: the element's own slot, text and shortcut are then
            // not read.
            if (!actionId.isEmpty()) {
                GUT_Action* action = table.GetAction(actionId);
                if (!action)
                    Fail("menu element with undefined action \"" + actionId.toStdString() + "\"");
                action->addTo(menu);
                continue;
            }
            // Without an action id the element describes its own entry, which goes straight into
            // the menu and not into the table.
            const QString slot = child.attribute(QStringLiteral("slot"));
            const QString textId = child.attribute(QStringLiteral("text"));
            if (slot.isEmpty())
                Fail("action with no slot");
            if (textId.isEmpty())
                Fail("action with no text");
            const QString id = child.attribute(QStringLiteral("id"));
            // An entry without an id gets -1; an id that is not a number gives 0, because toInt
            // returns 0 on failure.
            menu->InsertItem(UT_String(Text(textId)),
                GUT_ActionTarget(child.attribute(QStringLiteral("target")).toStdString()), Slot(slot).c_str(),
                QKeySequence(child.attribute(QStringLiteral("accel"))), -1, id.isEmpty() ? -1 : id.toInt());
        } else if (name == QLatin1String("separator")) {
            menu->addSeparator();
        } else if (name == QLatin1String("menu")) {
            const QString textId = child.attribute(QStringLiteral("text"));
            if (textId.isEmpty())
                Fail("menu with no text");
            GUT_PopupMenu* sub = BuildMenu(table, child, menu, UT_String(textId));
            sub->setTitle(Text(textId));
            QAction* entry = menu->addMenu(sub);
            const QString id = child.attribute(QStringLiteral("id"));
            // The number is kept as the data of the submenu's entry; without an id the data stays
            // unset.
            if (!id.isEmpty())
                entry->setData(id.toInt());
        } else {
            Fail("error while parsing menu definition file, invalid element");
        }
    }
    return menu;
}

} // namespace

// The match is exact: "macOS" or a list such as "macos,linux" does not pass, while a missing or
// empty attribute does.
bool RM_GuiResource::RM_IsOnValidPlatform(const QDomElement& element)
{
    const QString platform = element.attribute(QStringLiteral("platform"));
    return platform.isEmpty() || platform == QLatin1String("macos");
}

bool RM_GuiResource::RM_IsValidProduct(const QDomElement& element)
{
    const QString product = element.attribute(QStringLiteral("product"));
    return product.isEmpty() || product == QLatin1String("full");
}

// Walks three fixed levels: modes, their categories and the actions in them. Each level is
// filtered first, so a skipped mode or category takes all its actions with it.
void RM_GuiResource::RM_LoadActions(const UT_String& path, UI_Accelerators& table, QObject* parent)
{
    QDomDocument document;
    const QDomElement root = ReadRoot(document, path, "action", "action-def");
    for (QDomElement mode = root.firstChildElement(); !mode.isNull(); mode = mode.nextSiblingElement()) {
        if (!Passes(mode))
            continue;
        if (mode.tagName() != QLatin1String("mode"))
            Fail("error while parsing action definition file, invalid element");
        const QString modeId = mode.attribute(QStringLiteral("id"));
        if (modeId.isEmpty())
            Fail("error while parsing action definition file, mode with no id");
        // Has no value until ParseMode succeeds; the Fail below keeps an unset one from being
        // used.
        UI_Accelerators::Mode modeValue;
        if (!ParseMode(modeId, modeValue))
            Fail("error while parsing action definition file, mode with invalid id");
        for (QDomElement category = mode.firstChildElement(); !category.isNull();
             category = category.nextSiblingElement()) {
            if (!Passes(category))
                continue;
            if (category.tagName() != QLatin1String("category"))
                Fail("error while parsing menu definition file, invalid element");
            const QString categoryId = category.attribute(QStringLiteral("text"));
            if (categoryId.isEmpty())
                Fail("error while parsing action definition file, mode with no id");
            // Looked up once per category and shared by all its actions.
            const QString categoryName = UT_LoadString(UT_String(categoryId), "UI_Strings").ToQString();
            for (QDomElement action = category.firstChildElement(); !action.isNull();
                 action = action.nextSiblingElement()) {
                if (!Passes(action))
                    continue;
                if (action.tagName() != QLatin1String("action"))
                    Fail("error while parsing menu definition file, invalid element");
                BuildAction(action, modeValue, categoryName, table, parent);
            }
        }
    }
}

// The target may be a menu bar, a menu, another widget or null. Only the first two get entries;
// otherwise the menus are reported through `menus` alone, with item id -1 and the string id still
// as title.
void RM_GuiResource::RM_LoadMenus(
    const UT_String& path, const UI_Accelerators& table, QWidget* target, std::map<UT_String, tMenuBarElem>* menus)
{
    // Emptied before the file is read, so a failed load does not leave entries of an earlier one.
    if (menus)
        menus->clear();
    QDomDocument document;
    const QDomElement root = ReadRoot(document, path, "menu", "menu-def");
    auto* bar = qobject_cast<QMenuBar*>(target);
    auto* popup = qobject_cast<QMenu*>(target);
    for (QDomElement top = root.firstChildElement(); !top.isNull(); top = top.nextSiblingElement()) {
        if (!Passes(top))
            continue;
        if (top.tagName() != QLatin1String("menu"))
            Fail("error while parsing menu definition file, invalid element");
        // With neither a target nor a map nobody could receive the menu, so none is built; the
        // file is still parsed and its top tags checked.
        if (!target && !menus)
            continue;
        const QString textId = top.attribute(QStringLiteral("text"));
        if (textId.isEmpty())
            Fail("menu with no text");
        GUT_PopupMenu* menu = BuildMenu(table, top, target, UT_String(textId));
        int itemId = -1;
        if (bar || popup) {
            menu->setTitle(Text(textId));
            QAction* entry = bar ? bar->addMenu(menu) : popup->addMenu(menu);
            // The cast gives both branches a common type, as QMenuBar and QMenu pointers do not
            // convert to each other.
            QWidget* owner = bar ? static_cast<QWidget*>(bar) : popup;
            // A position counted from zero among all the target's actions: on a bar that already
            // has two entries, the first menu loaded gets 2.
            itemId = static_cast<int>(owner->actions().indexOf(entry));
        }
        // Keyed by string id, not by translated title. Of two top menus with the same id the map
        // keeps the later, though a bar or menu target shows both.
        if (menus)
            (*menus)[UT_String(textId)] = tMenuBarElem {itemId, menu};
    }
}

// Create comes last, once the allowed actions and the default names have been handed to the bar.
void RM_GuiResource::RM_LoadToolBars(UI_CarbonToolBar* bar, const UT_String& path, const UI_Accelerators& table)
{
    if (!bar)
        return;
    std::vector<std::string> defaults;
    const UT_String id = RM_LoadToolBarsInternal(bar, path, table, &defaults);
    // No tool bar passed the filter, so there are no defaults either and the bar is not created.
    if (id.empty())
        return;
    bar->SetDefaultAction(defaults);
    bar->Create(id);
}

// The first accepted "toolbar" element defines the bar and its id becomes the result. Later ones
// may only be "default" lists, whose names are collected in file order.
UT_String RM_GuiResource::RM_LoadToolBarsInternal(
    UI_CarbonToolBar* bar, const UT_String& path, const UI_Accelerators& table, std::vector<std::string>* defaults)
{
    if (!bar)
        return {};
    QDomDocument document;
    const QDomElement root = ReadRoot(document, path, "toolbar", "toolbar-def");
    // An element without text gets an empty label and no string lookup.
    const auto label = [](const QDomElement& e) {
        const QString textId = e.attribute(QStringLiteral("text"));
        return textId.isEmpty() ? UT_String() : UT_String(Text(textId));
    };
    const auto actionOf = [&table](const QDomElement& e) {
        const QString actionId = e.attribute(QStringLiteral("action"));
        if (actionId.isEmpty())
            Fail("toolbar element with no action");
        GUT_Action* action = table.GetAction(actionId);
        if (!action)
            Fail("toolbar element with undefined action");
        return action;
    };
    UT_String result;
    // Only "toolbar" children of the root are visited; other tags there are passed over without an
    // error.
    for (QDomElement toolbar = root.firstChildElement(QStringLiteral("toolbar")); !toolbar.isNull();
         toolbar = toolbar.nextSiblingElement(QStringLiteral("toolbar"))) {
        if (!Passes(toolbar))
            continue;
        const QString id = toolbar.attribute(QStringLiteral("id"));
        if (id.isEmpty())
            Fail("toolbar with no id");
        // Holds only once a bar has been defined: a first tool bar with the id "default" is taken
        // as the bar itself.
        if (id == QLatin1String("default") && !result.empty()) {
            for (QDomElement e = toolbar.firstChildElement(QStringLiteral("element")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("element"))) {
                const QString name = e.attribute(QStringLiteral("name"));
                if (name.isEmpty())
                    Fail("default toolbar element with no name");
                // Names are checked even when the caller passes null and wants no list.
                if (defaults)
                    defaults->push_back(name.toStdString());
            }
            continue;
        }
        // A second bar that is not a "default" list is an error, since one call fills one bar.
        if (!result.empty())
            Fail("error while parsing toolbar definition file, invalid element");
        result = UT_String(id);
        for (QDomElement item = toolbar.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            const QString name = item.tagName();
            if (name == QLatin1String("element")) {
                GUT_Action* action = actionOf(item);
                bar->AddAllowedAction(action, label(item));
            } else if (name == QLatin1String("group_tool")) {
                const QString groupId = item.attribute(QStringLiteral("id"));
                if (groupId.isEmpty())
                    Fail("group_tool with no id");
                std::vector<GUT_Action*> actions;
                // Other tags inside a group are passed over, and a group without elements is
                // handed on with an empty list.
                for (QDomElement e = item.firstChildElement(QStringLiteral("element")); !e.isNull();
                     e = e.nextSiblingElement(QStringLiteral("element")))
                    actions.push_back(actionOf(e));
                bar->AddAllowedActionPopup(groupId.toStdString(), label(item), actions);
            } else if (name == QLatin1String("popup")) {
                bar->AddAllowedCameraList(item.attribute(QStringLiteral("id")).toStdString(), label(item));
            } else {
                Fail("error while parsing menu definition file, invalid element");
            }
        }
    }
    // Empty when no tool bar passed the filter, which RM_LoadToolBars takes as nothing to create.
    return result;
}
