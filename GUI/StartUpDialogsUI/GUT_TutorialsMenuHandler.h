#pragma once

#include "GUT_DropDownButtonHandler.h"
#include "SU_Tutorial.h"

#include <QObject>

#include <vector>

// The tutorials menu: the tutorials of every catalogue of the "add-ons"
// folder (a named catalogue in a submenu of its name, shared by catalogues
// of one name), then the item that leads to more material online, offered
// only while the product names a web page of extras. Picking a tutorial
// opens its web page or file; picking the online item opens that page.
class GUT_TutorialsMenuHandler : public QObject, public GUT_DropDownButtonHandler
{
    Q_OBJECT

public:
    // The online item's id.
    static constexpr int kOnlineItemId = 12345;

    explicit GUT_TutorialsMenuHandler(QObject* parent);

    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;

    // The tutorials of the last filling, in menu order.
    const std::vector<SU_Tutorial>& GetTutorials() const { return m_tutorials; }

    // Opens an "http" or "https" address in the user's browser; anything
    // else is refused. True when the desktop took it.
    static bool OpenWebAddress(const UT_String& address);
    // Whether `address` is one OpenWebAddress would hand to the browser.
    static bool IsWebAddress(const UT_String& address);
    // Opens the target of every tutorial of `tutorials` whose id is `id`,
    // in list order: web addresses in the browser, files with the
    // application the desktop gives them.
    static void OpenTutorials(const std::vector<SU_Tutorial>& tutorials, int id);

private:
    std::vector<SU_Tutorial> m_tutorials;
};
