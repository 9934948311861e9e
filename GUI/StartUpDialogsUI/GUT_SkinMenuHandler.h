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

// The language menu: connected like the others, it lists nothing in this
// program and a choice does nothing.
class GUT_LanguageMenuHandler : public QObject, public GUT_DropDownButtonHandler
{
    Q_OBJECT

public:
    explicit GUT_LanguageMenuHandler(QObject* parent);

    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(eDropDownType type, int id) override;
};
