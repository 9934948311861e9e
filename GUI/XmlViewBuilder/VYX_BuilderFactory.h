#pragma once

#include "VYX_WidgetBuilder.h"

#include <QDomNode>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <utility>

class QAction;
class QWidget;

// The registry of element builders of the XML views, the application's
// actions by id (which "action" attributes name) and the record of the
// actions that the widgets built since the record was cleared are bound to.
class VYX_BuilderFactory
{
public:
    // The fourteen built-in builders.
    static void registerBuilders();
    // The first registration under a name wins: a later builder under the
    // same name is not registered and stays its caller's (false). The
    // registry owns the builders it registers; they live for the whole run.
    static bool registerBuilder(const QString& elementName, VYX_WidgetBuilder* builder);
    // Builds one widget element (comments before it are skipped); null for
    // an unknown element or one that describes no widget.
    static QWidget* getWidget(const QDomNode& node, QWidget* owner, QWidget* parent);

    static void setActions(std::map<QString, const QAction*> actions);
    static QAction* getAction(const QString& id);
    static void setActionUsed(const QString& id, QWidget* widget);
    // Copies the record into `out` (widgets destroyed since they were
    // recorded are left out) and clears it.
    static void getActionUsed(std::map<QString, std::pair<const QAction*, QWidget*>>& out);
    static void clearActionUsed();

private:
    static std::map<QString, std::unique_ptr<VYX_WidgetBuilder>> _builders;
    static std::map<QString, const QAction*> _actions;
    static std::map<QString, std::pair<const QAction*, QPointer<QWidget>>> _usedActions;
};
