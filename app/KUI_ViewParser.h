#pragma once

#include "VYX_View.h"

#include <QPointer>

class UI_Accelerators;

// The view builder of the application's XML views: after building a view it
// has every action that the view's widgets show validated at idle time, like
// the tool-bar buttons, until the widget that shows it goes; each button
// showing a command is registered with it.
class KUI_ViewParser : public VYX_View
{
public:
    KUI_ViewParser(QWidget* owner, QWidget* container);

    bool parse(const QString& path) override;

    // The action table the views' action ids are looked up in; the
    // application passes its own at start-up.
    static void SetActionTable(const UI_Accelerators* table);

private:
    QPointer<QWidget> m_container;
};
