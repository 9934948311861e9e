#include "KUI_ViewParser.h"

#include "GUT_Action.h"
#include "GUT_IdleTimeValidator.h"
#include "UI_Accelerators.h"
#include "VYX_BuilderFactory.h"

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
        if (!action)
            continue;
        GUT_IdleTimeValidator::GetInstance()->ConnectItem(action, "1validateAction()");
        QObject::connect(use.second, SIGNAL(destroyed(QObject*)), action, SLOT(toolbarDestroyed(QObject*)));
    }
    return built;
}
