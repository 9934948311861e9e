#pragma once

#include <QObject>

#include <map>
#include <memory>

class QAction;
class QMenu;
class QSignalMapper;
class QWidget;
class SignalCatcher;

// Fills a menu each time it is about to open and acts on the item picked
// in it. A handler serves menus of one or more kinds; menus connected under
// one kind share that kind's catcher. Every item carries its id as the
// data of its action.
class GUT_DropDownButtonHandler
{
public:
    enum eDropDownType
    {
        kTutorialsMenu = 4,
        kLanguageMenu = 5,
        kSkinMenu = 6
    };

    GUT_DropDownButtonHandler();
    virtual ~GUT_DropDownButtonHandler();
    GUT_DropDownButtonHandler(const GUT_DropDownButtonHandler&) = delete;
    GUT_DropDownButtonHandler& operator=(const GUT_DropDownButtonHandler&) = delete;

    // Has `menu` refilled by this handler before every opening and its
    // picked items (its submenus' too) handed to it under `type`.
    void ConnectToDropDownMenu(eDropDownType type, QMenu* menu);

    virtual void PopulateDropDownMenu(eDropDownType type, QMenu* menu) = 0;
    virtual void OnDropDownMenuActivated(eDropDownType type, int id) = 0;

    // Appends an item to `menu` with `id` as its id.
    static QAction* AddItem(QMenu* menu, const QString& text, int id);

private:
    struct Connection
    {
        std::unique_ptr<SignalCatcher> m_catcher;
        QSignalMapper* m_mapper = nullptr; // owned by the catcher
    };
    std::map<eDropDownType, Connection> m_connections;
};

// Passes a menu's opening and its picked items on to a handler, with the
// kind of menu it was connected under.
class SignalCatcher : public QObject
{
    Q_OBJECT

public:
    SignalCatcher(GUT_DropDownButtonHandler* handler, GUT_DropDownButtonHandler::eDropDownType type);

public Q_SLOTS:
    void PopulateDropDownMenu(QWidget* menu);
    void OnDropDownMenuActivated(int id);
    // An item of a connected menu was picked: its id is its action's data.
    void OnActionTriggered(QAction* action);

private:
    GUT_DropDownButtonHandler* m_handler;
    GUT_DropDownButtonHandler::eDropDownType m_type;
};
