/*
 * Passes the signals of drop-down menus on to virtual-style handler calls that carry the menu's
 * type. An opening menu goes through the type's QSignalMapper to its SignalCatcher, which has the
 * handler fill it; a picked item goes straight to the catcher, which reads the id that AddItem()
 * stored.
 */
#include "GUT_DropDownButtonHandler.h"

#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <QAction>
#include <QMenu>
#include <QSignalMapper>

#include <exception>

GUT_DropDownButtonHandler::GUT_DropDownButtonHandler() = default;

GUT_DropDownButtonHandler::~GUT_DropDownButtonHandler() = default;

void GUT_DropDownButtonHandler::ConnectToDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (!menu)
        return;
    Connection& connection = m_connections[type];
    // The first menu of a type creates the catcher and mapper, and later menus of that type share
    // them. The mapper is the catcher's child and is deleted with it.
    if (!connection.m_catcher) {
        connection.m_catcher = std::make_unique<SignalCatcher>(this, type);
        connection.m_mapper = new QSignalMapper(connection.m_catcher.get());
        SignalCatcher* catcher = connection.m_catcher.get();
        QObject::connect(connection.m_mapper, &QSignalMapper::mappedObject, catcher,
            [catcher](QObject* object) { catcher->PopulateDropDownMenu(qobject_cast<QWidget*>(object)); });
    }
    QObject::connect(
        menu, &QMenu::aboutToShow, connection.m_mapper, qOverload<>(&QSignalMapper::map), Qt::UniqueConnection);
    // The toolkit also tells a menu of the items picked in the submenus it
    // holds, so their items arrive here once too.
    QObject::connect(
        menu, &QMenu::triggered, connection.m_catcher.get(), &SignalCatcher::OnActionTriggered, Qt::UniqueConnection);
    // map() looks up the menu that sent the signal, so without this entry an opening menu would
    // not be filled. Each menu maps to itself.
    connection.m_mapper->setMapping(menu, menu);
}

QAction* GUT_DropDownButtonHandler::AddItem(QMenu* menu, const QString& text, int id)
{
    QAction* item = menu->addAction(text);
    item->setData(id);
    return item;
}

SignalCatcher::SignalCatcher(GUT_DropDownButtonHandler* handler, GUT_DropDownButtonHandler::eDropDownType type)
    : m_handler(handler)
    , m_type(type)
{ }

void SignalCatcher::PopulateDropDownMenu(QWidget* menu)
{
    auto* dropDown = qobject_cast<QMenu*>(menu);
    if (!dropDown)
        return;
    // A std::exception from the handler becomes an error message here instead of passing through
    // Qt's signal delivery.
    try {
        m_handler->PopulateDropDownMenu(m_type, dropDown);
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(QString::fromUtf8(error.what())));
    }
}

void SignalCatcher::OnDropDownMenuActivated(int id)
{
    try {
        m_handler->OnDropDownMenuActivated(m_type, id);
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(QString::fromUtf8(error.what())));
    }
}

void SignalCatcher::OnActionTriggered(QAction* action)
{
    bool isId = false;
    // The flag, not the number, tells whether an item has an id: 0 is a valid id, and an item
    // without data is ignored.
    const int id = action ? action->data().toInt(&isId) : 0;
    if (isId)
        OnDropDownMenuActivated(id);
}
