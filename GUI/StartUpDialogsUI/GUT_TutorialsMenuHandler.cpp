/*
 * Builds the tutorials menu from catalogue files and opens what the user picks. Filling the menu
 * also fills m_tutorials, and a pick is resolved by looking its id up in that list, so the two
 * must be rebuilt together. Addresses bound for the browser pass through one check, which also
 * decides whether the online item is offered.
 */
#include "GUT_TutorialsMenuHandler.h"

#include "RM_CoreResource.h"
#include "SU_Tutorials.h"
#include "UT_LoadString.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include <map>

GUT_TutorialsMenuHandler::GUT_TutorialsMenuHandler(QObject* parent)
    : QObject(parent)
{ }

void GUT_TutorialsMenuHandler::PopulateDropDownMenu(eDropDownType type, QMenu* menu)
{
    if (type != kTutorialsMenu || !menu)
        return;
    menu->clear();
    m_tutorials.clear();
    std::map<QString, QMenu*> submenus;
    for (const UT_String& file : RM_CoreResource::RM_GoodiesFilesList()) {
        const SU_Tutorials catalogue(file);
        // Skipped before a submenu is made, so an empty catalogue leaves neither an empty submenu
        // nor a stray separator.
        if (catalogue.count() == 0)
            continue;
        QMenu* target = menu;
        const QString name = catalogue.name().ToQString();
        if (!name.isEmpty()) {
            // Its items reach the handler through the menu, whose submenu
            // it is.
            auto [found, isNew] = submenus.try_emplace(name, nullptr);
            // With two catalogues named "Basics", the first creates the submenu and the second
            // finds it, adds a separator and appends its items there.
            if (isNew)
                found->second = menu->addMenu(name);
            else
                found->second->addSeparator();
            target = found->second;
        }
        for (int index = 0; index < catalogue.count(); ++index) {
            const SU_Tutorial* tutorial = catalogue.tutorial(index);
            // The copy keeps the tutorial's id, so the id given to the item below finds it again
            // after the catalogue is gone.
            m_tutorials.push_back(*tutorial);
            QAction* item = AddItem(target, tutorial->caption().ToQString(), tutorial->tutorialID());
            item->setToolTip(tutorial->tooltip().ToQString());
            if (!tutorial->icon().isNull())
                item->setIcon(tutorial->icon());
        }
    }
    menu->setToolTipsVisible(true);
    // Without a page of extras the item would lead nowhere.
    if (!IsWebAddress(UT_LoadString(UT_String(u"IDS_GET_GOODIES_ONLINE_URL"))))
        return;
    if (!m_tutorials.empty())
        menu->addSeparator();
    // The wording depends on whether tutorials are listed above the item: "get" without them, "get
    // more" with them.
    const UT_String online(m_tutorials.empty() ? u"IDS_GET_GOODIES_ONLINE" : u"IDS_GET_MORE_GOODIES_ONLINE");
    AddItem(menu, UT_LoadString(online).ToQString(), kOnlineItemId);
}

void GUT_TutorialsMenuHandler::OnDropDownMenuActivated(eDropDownType type, int id)
{
    if (type != kTutorialsMenu)
        return;
    if (id == kOnlineItemId) {
        OpenWebAddress(UT_LoadString(UT_String(u"IDS_GET_GOODIES_ONLINE_URL")));
        return;
    }
    // Opening a target may start a nested event loop that refills the menu.
    const std::vector<SU_Tutorial> tutorials = m_tutorials;
    OpenTutorials(tutorials, id);
}

void GUT_TutorialsMenuHandler::OpenTutorials(const std::vector<SU_Tutorial>& tutorials, int id)
{
    for (const SU_Tutorial& tutorial : tutorials) {
        if (tutorial.tutorialID() != id)
            continue;
        if (tutorial.isTargetURL())
            OpenWebAddress(tutorial.target());
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(tutorial.target().ToQString()));
    }
}

bool GUT_TutorialsMenuHandler::IsWebAddress(const UT_String& address)
{
    // Strict mode makes a malformed address invalid instead of having QUrl repair it. QUrl lowers
    // the scheme's case, so "HTTPS" matches too.
    const QUrl url(address.ToQString(), QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return web && url.isValid() && !url.host().isEmpty();
}

bool GUT_TutorialsMenuHandler::OpenWebAddress(const UT_String& address)
{
    return IsWebAddress(address) && QDesktopServices::openUrl(QUrl(address.ToQString(), QUrl::StrictMode));
}
