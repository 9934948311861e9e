/*
 * Supplies a command's defaults: a fixed weight, empty hooks, and plain storage for dialog and
 * progress pointers, which the command never deletes.
 */
#include "UT_Command.h"

uint32_t UT_Command::GetSize()
{
    return kDefaultSize;
}

void UT_Command::RestoreContext() { }

void UT_Command::Dump() { }

UT_Dialog* UT_Command::getDialog()
{
    return m_dialog;
}

void UT_Command::setDialog(UT_Dialog* dialog)
{
    m_dialog = dialog;
}

UT_Progress* UT_Command::getProgressWnd()
{
    return m_progressWnd;
}

void UT_Command::setProgressWnd(UT_Progress* progress)
{
    m_progressWnd = progress;
}
