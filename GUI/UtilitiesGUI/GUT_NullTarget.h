#pragma once

#include <QObject>

#include <string>

class GUT_CmdUI;
class QWidget;

// Follows the widget that last took the keyboard focus, for the chain of
// command. Focus that a popup (an open menu) takes or gives up does not
// count, so a menu's commands go to the view that had the focus before.
class FocusSniffer : public QObject
{
    Q_OBJECT

public:
    explicit FocusSniffer(QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The focus widget; null when none.
    static QWidget* s_focusWidget;

public Q_SLOTS:
    void focusWidgetDestroyed(QObject* object);

private:
    void SetFocusWidget(QWidget* widget);
};

// The chain of command: commands are slots found by name. Without an
// explicit target a command goes to the first of these that has its slot:
// the focus widget, its delegate, its parent, the parent's delegate and so
// on up to the top-level window, then the active document and its
// delegate, then the application and its delegate. An object hands
// commands on to a delegate through a slot "GetDelegate(QObject**)".
//
// Slot texts are in the toolkit's encoded form: "1" and the normalized
// signature ("1OnCut()").
class GUT_NullTarget
{
public:
    // Starts following the focus. Once, before the first window.
    static void Init();
    // The open document; null when none.
    static void SetActiveDocument(QObject* document);

    static bool RespondsToSlot(const QObject* object, const char* slot);
    // Invokes the slot's method by name without arguments. Throws
    // std::invalid_argument when the object has no such method.
    static void PerformSlot(QObject* object, const char* slot);
    // The same with one pointer argument of the slot's parameter type.
    static void PerformSlotWithArg(QObject* object, const char* slot, void* argument);

    // Enables the command when an object of the chain (from `target` alone
    // when it is not null) has the slot, and lets that object's update slot
    // fill the state. An unanswered command stays disabled.
    static void ValidateAction(
        QObject* target, const std::string& slot, const std::string& updateSlot, GUT_CmdUI& state);
    // Invokes the slot on the first object of the chain that has it;
    // nothing when none has.
    static void PerformAction(QObject* target, const std::string& slot);

    // "1OnCut()" -> "1OnUpdateCut(GUT_CmdUI*)", "1save()" ->
    // "1updateSave(GUT_CmdUI*)", "1ExportTemplate()" ->
    // "1UpdateExportTemplate(GUT_CmdUI*)".
    static std::string GenerateUpdateSlotName(const std::string& slot);
};

// Commands run from the event loop (an action, a menu item, a validation
// timer) end here when they throw: the error is told through the message
// handler instead of crossing the event loop. A failure while validating is
// told once per slot, since validation repeats after every burst of events.
void GUT_ReportCommandFailure(const char* what, const std::string& slot, bool validating);
