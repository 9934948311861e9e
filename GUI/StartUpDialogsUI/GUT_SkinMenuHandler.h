#pragma once

#include "GUT_DropDownButtonHandler.h"

#include <QObject>

class PR_Preferences;

// The skin menu: the installed skins under their names in the current
// language, the preferred one checked. Picking another skin makes it the
// preferred and current skin, takes its first background picture and tells
// the user that the change shows fully after a restart.
class GUT_SkinMenuHandler : public QObject, public GUT_DropDownButtonHandler
{
    Q_OBJECT

public:
    explicit GUT_SkinMenuHandler(QObject* parent);

    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;

private:
    PR_Preferences& m_preferences;
};

// The language menu: the languages the current skin has files for, the
// current one checked. Picking another makes it the current language of the
// skin for the rest of the run.
class GUT_LanguageMenuHandler : public QObject, public GUT_DropDownButtonHandler
{
    Q_OBJECT

public:
    explicit GUT_LanguageMenuHandler(QObject* parent);

    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;
};
