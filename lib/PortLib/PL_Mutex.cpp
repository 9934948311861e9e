/*
 * Ties one default pthread mutex to the object's lifetime; lock and unlock hand the system's
 * result code back unchecked.
 */
#include "PL_Mutex.h"

#include <stdexcept>

PL_Mutex::PL_Mutex()
{
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        throw std::runtime_error("can't create mutex");
}

PL_Mutex::~PL_Mutex()
{
    pthread_mutex_destroy(&m_mutex);
}

int PL_Mutex::Lock()
{
    return pthread_mutex_lock(&m_mutex);
}

int PL_Mutex::Unlock()
{
    return pthread_mutex_unlock(&m_mutex);
}
