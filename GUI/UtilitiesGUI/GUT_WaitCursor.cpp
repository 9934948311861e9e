#include "GUT_WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

GUT_WaitCursor::GUT_WaitCursor()
{
    Enable();
}

GUT_WaitCursor::~GUT_WaitCursor()
{
    Disable();
}

// Each object pushes at most one override and pops only that one, so the
// toolkit's stack stays balanced however the objects nest.
void GUT_WaitCursor::Enable()
{
    if (m_holding || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_holding = true;
}

void GUT_WaitCursor::Disable()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}
