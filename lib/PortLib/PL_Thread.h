#pragma once

#include <QThread>

// A thread whose work is the virtual Run(). The owner waits for the thread
// to finish (QThread::wait) before destroying it.
class PL_Thread : public QThread
{
public:
    PL_Thread();
    ~PL_Thread() override;

    // Starts the thread at the priority of the starting thread.
    virtual void Start();
    virtual void Run() = 0;

protected:
    void run() override;
};

// A thread that runs function(argument) once.
class PL_SimpleThread : public PL_Thread
{
public:
    using Function = void (*)(void*);

    PL_SimpleThread(Function function, void* argument);

    void Run() override;

private:
    Function m_function;
    void* m_argument;
};
