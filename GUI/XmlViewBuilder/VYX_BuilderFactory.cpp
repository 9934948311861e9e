/*
 * Maps XML element names to builders and hands each element to the matching one. Builders look up
 * actions here by id and record which widget they bound to which action; a caller then collects
 * that record with getActionUsed(), which also empties it. All state is static and has no locking,
 * so it is shared by every view that is built.
 */
#include "VYX_BuilderFactory.h"

#include "VYX_ButtonBuilder.h"
#include "VYX_ButtonGroupBuilder.h"
#include "VYX_ComboBoxBuilder.h"
#include "VYX_FrameBuilder.h"
#include "VYX_ImageBuilder.h"
#include "VYX_InterativeAnimatedElementBuilder.h"
#include "VYX_LineEditBuilder.h"
#include "VYX_ListBoxBuilder.h"
#include "VYX_ListViewBuilder.h"
#include "VYX_SliderBuilder.h"
#include "VYX_StackBuilder.h"
#include "VYX_TabbarBuilder.h"
#include "VYX_TextBuilder.h"
#include "VYX_ToolButtonBuilder.h"
#include "VYX_WidgetBuilder.h"

#include <QAction>
#include <QWidget>

std::map<QString, std::unique_ptr<VYX_WidgetBuilder>> VYX_BuilderFactory::_builders;
std::map<QString, const QAction*> VYX_BuilderFactory::_actions;
std::map<QString, std::pair<const QAction*, QPointer<QWidget>>> VYX_BuilderFactory::_usedActions;

void VYX_BuilderFactory::registerBuilders()
{
    // A refused builder still belongs to the caller, so it is deleted here; this happens when the
    // name is already taken.
    const auto add = [](const char* name, VYX_WidgetBuilder* builder) {
        if (!registerBuilder(QString::fromLatin1(name), builder))
            delete builder;
    };
    add("frame", new VYX_FrameBuilder);
    add("button", new VYX_ButtonBuilder);
    add("buttongroup", new VYX_ButtonGroupBuilder);
    add("image", new VYX_ImageBuilder);
    add("text", new VYX_TextBuilder);
    add("listview", new VYX_ListViewBuilder);
    add("listbox", new VYX_ListBoxBuilder);
    add("stack", new VYX_StackBuilder);
    add("tabbar", new VYX_TabbarBuilder);
    add("slider", new VYX_SliderBuilder);
    add("toolbutton", new VYX_ToolButtonBuilder);
    add("animatedElement", new VYX_InterativeAnimatedElementBuilder);
    add("combobox", new VYX_ComboBoxBuilder);
    add("lineedit", new VYX_LineEditBuilder);
}

bool VYX_BuilderFactory::registerBuilder(const QString& elementName, VYX_WidgetBuilder* builder)
{
    // The name is checked before emplace, which could otherwise wrap a duplicate in a unique_ptr
    // and destroy a builder that its caller still owns.
    if (!builder || _builders.count(elementName))
        return false;
    _builders.emplace(elementName, builder);
    return true;
}

QWidget* VYX_BuilderFactory::getWidget(const QDomNode& start, QWidget* owner, QWidget* parent)
{
    QDomNode node = start;
    // Skips leading comments only; any other node is looked up by its name.
    while (!node.isNull() && node.isComment())
        node = node.nextSibling();
    if (node.isNull())
        return nullptr;
    // The built-in builders are added on first use, if nothing has been registered yet.
    if (_builders.empty())
        registerBuilders();
    const auto found = _builders.find(node.nodeName());
    if (found == _builders.end())
        return nullptr;
    return found->second->build(node, owner, parent);
}

// Replaces the whole table; uses already recorded keep the action pointers they were recorded
// with.
void VYX_BuilderFactory::setActions(std::map<QString, const QAction*> actions)
{
    _actions = std::move(actions);
}

QAction* VYX_BuilderFactory::getAction(const QString& id)
{
    if (id.isNull())
        return nullptr;
    const auto found = _actions.find(id);
    // The table holds the application's own actions, which the views bind
    // their widgets to.
    return found == _actions.end() ? nullptr : const_cast<QAction*>(found->second);
}

// Keeps one widget per id, so a later widget replaces an earlier one, and a null widget removes
// the entry. Ids missing from the action table are ignored.
void VYX_BuilderFactory::setActionUsed(const QString& id, QWidget* widget)
{
    if (id.isNull())
        return;
    const auto action = _actions.find(id);
    if (action == _actions.end())
        return;
    if (widget)
        _usedActions[id] = {action->second, widget};
    else
        _usedActions.erase(id);
}

void VYX_BuilderFactory::getActionUsed(std::map<QString, std::pair<const QAction*, QWidget*>>& out)
{
    for (const auto& [id, use] : _usedActions) {
        // The QPointer turns null when its widget is destroyed, which is how dead entries are
        // recognised.
        if (use.second)
            out[id] = {use.first, use.second.data()};
    }
    _usedActions.clear();
}

void VYX_BuilderFactory::clearActionUsed()
{
    _usedActions.clear();
}
