#pragma once

#include <pthread.h>

// A plain (non-recursive) mutex for the few threads the program runs, such
// as the sound player's streaming thread.
class PL_Mutex
{
public:
    // Throws std::runtime_error("can't create mutex") when the system refuses.
    PL_Mutex();
    ~PL_Mutex();
    PL_Mutex(const PL_Mutex&) = delete;
    PL_Mutex& operator=(const PL_Mutex&) = delete;

    // The system's result: 0 on success.
    int Lock();
    int Unlock();

private:
    pthread_mutex_t m_mutex;
};
