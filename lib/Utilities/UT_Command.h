#pragma once

#include <cstdint>

class UT_String;

// A dialog that the code running a command attaches to it, so that the
// command can ask the user while it executes. Concrete dialog interfaces add
// their own accessors; the dialogs themselves implement them.
class UT_Dialog
{
public:
    virtual ~UT_Dialog() = default;
    // Runs the dialog modally; 1 when the user accepted.
    virtual int Exec() = 0;
    // The outcome of the last run.
    virtual int Result() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() = 0;
};

// What long operations report their progress through; they never see the
// window behind it.
class UT_Progress
{
public:
    virtual ~UT_Progress() = default;
    virtual void SetRange(unsigned lower, unsigned upper, unsigned step) = 0;
    virtual void NextStep() = 0;
    virtual bool Cancelled() const = 0;
    virtual void SetPos(unsigned position) = 0;
    virtual void PeekAndPump() = 0;
    virtual void SetMsg(const UT_String& text) = 0;
    virtual void setCaption(const UT_String& caption) = 0;
    virtual void Show() = 0;
};

// An undoable change of the model. Executing a command performs the change
// and hands back a new command that takes it back again.
class UT_Command
{
public:
    UT_Command() = default;
    UT_Command(const UT_Command&) = default;
    UT_Command& operator=(const UT_Command&) = default;
    virtual ~UT_Command() = default;

    // Performs the change. Returns a newly allocated reverse command that the
    // caller owns, or null when the change cannot be undone.
    virtual UT_Command* Execute() = 0;
    // Weight of the command in the undo history.
    virtual uint32_t GetSize();
    // Makes the scene (and selection) in which the command was recorded
    // current again before it runs from the undo or redo list.
    virtual void RestoreContext();
    virtual void Dump();

    // Whether the last Execute that returned null left the model exactly as
    // it was (its target was missing or the change was refused): the undo
    // manager then neither files nor forgets anything.
    bool ChangedNothing() const { return m_changedNothing; }

    virtual UT_Dialog* getDialog();
    virtual void setDialog(UT_Dialog* dialog);
    virtual UT_Progress* getProgressWnd();
    virtual void setProgressWnd(UT_Progress* progress);

    static constexpr uint32_t kDefaultSize = 500;

protected:
    // For an Execute that gives up before touching the model; returns the
    // null reverse such an Execute hands back.
    UT_Command* NothingChanged()
    {
        m_changedNothing = true;
        return nullptr;
    }

private:
    friend class UT_UndoRedoManager;

    UT_Dialog* m_dialog = nullptr;
    UT_Progress* m_progressWnd = nullptr;
    bool m_changedNothing = false;
};
