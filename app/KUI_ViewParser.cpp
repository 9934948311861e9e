#include "KUI_ViewParser.h"

#include "GUT_Action.h"
#include "GUT_IdleTimeValidator.h"
#include "UI_Accelerators.h"
#include "VYX_BuilderFactory.h"

#include <QToolButton>
#include <QWidget>

#include <map>

namespace {

const UI_Accelerators*& Table()
{
    static const UI_Accelerators* s_table = nullptr;
    return s_table;
}

} // namespace

KUI_ViewParser::KUI_ViewParser(QWidget* owner, QWidget* container)
    : VYX_View(owner, container)
    , m_container(container)
{ }

void KUI_ViewParser::SetActionTable(const UI_Accelerators* table)
{
    Table() = table;
}

bool KUI_ViewParser::parse(const QString& path)
{
    VYX_BuilderFactory::clearActionUsed();
    const bool built = VYX_View::parse(path);
    std::map<QString, std::pair<const QAction*, QWidget*>> used;
    VYX_BuilderFactory::getActionUsed(used);
    for (const auto& [id, use] : used) {
        GUT_Action* action = Table() ? Table()->GetAction(id) : nullptr;
        // Buttons are registered with their commands below.
        if (!action || qobject_cast<QToolButton*>(use.second))
            continue;
        GUT_IdleTimeValidator::GetInstance()->ConnectItem(action, "1validateAction()");
        QObject::connect(use.second, SIGNAL(destroyed(QObject*)), action, SLOT(toolbarDestroyed(QObject*)));
    }
    // Every button of the view that shows a command follows its state
    // (enabled, the chosen tool checked) after each burst of events. The
    // command counts the button among those that show it, so the buttons of
    // a view this one replaces, deleted after it was built, do not end the
    // command's validation.
    if (m_container)
        for (QToolButton* button : m_container->findChildren<QToolButton*>()) {
            QAction* shown = button->defaultAction();
            if (auto* command = shown ? qobject_cast<GUT_Action*>(shown->parent()) : nullptr)
                command->addTo(button);
        }
    return built;
}
