/*
 * Passes QThread's run() on to the virtual Run(), which the simple thread fills with one call of
 * its function, unless null.
 */
#include "PL_Thread.h"

PL_Thread::PL_Thread()
    : QThread(nullptr)
{ }

PL_Thread::~PL_Thread() = default;

void PL_Thread::Start()
{
    start(QThread::InheritPriority);
}

void PL_Thread::run()
{
    Run();
}

PL_SimpleThread::PL_SimpleThread(Function function, void* argument)
    : m_function(function)
    , m_argument(argument)
{ }

void PL_SimpleThread::Run()
{
    if (m_function)
        m_function(m_argument);
}
