#pragma once

#include <QObject>

// Refreshes command states once after each burst of user-interface events:
// the first event that counts arms one pass on a 0 ms timer, which runs
// when the event loop is next idle; events before it add nothing. Paints,
// mouse and tablet moves, tablet presses, removed children and the
// program's own event types count for nothing, and while a menu or other
// popup is open no pass is armed (menus validate themselves as they open).
// Objects take part through ConnectItem.
class GUT_IdleTimeValidator : public QObject
{
    Q_OBJECT

public:
    static GUT_IdleTimeValidator* GetInstance();

    // Runs `slot` (encoded, "1validateAction()") in every pass; an object
    // is never connected twice.
    void ConnectItem(QObject* object, const char* slot);
    void DisconnectItem(QObject* object, const char* slot);

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool IsPending() const { return m_pending; }
    // Asks for one more pass once the event loop is idle: a command has run
    // and may have changed what other commands show (the chosen tool's check
    // mark moves). Nothing more while a pass is pending or a popup is open.
    void RequestPass()
    {
        if (CanArm())
            Arm();
    }

Q_SIGNALS:
    void validate();

public Q_SLOTS:
    // One pass over every connected object.
    void OnValidate();

protected:
    GUT_IdleTimeValidator();
    // Sets the pending flag and posts the pass.
    void Arm();
    // Whether a pass may be armed now.
    bool CanArm() const;

private:
    void RunArmedPass();

    bool m_pending = false;
};
