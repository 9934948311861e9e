#pragma once

#include "UT_String.h"

#include <memory>

class QObject;
class QTimer;

// The product's temporary folder (string key 1 of the product
// configuration, or the private folder of UT_PrivateTempFolder when no
// configuration is registered), ending in "/".
UT_String UT_ProductTempFolder();

// The running-instance registry. Every running instance keeps a file
// "<id>.ins" in the product's temporary folder and holds an exclusive lock
// (flock) on it for its whole life, so the caches can tell whether another
// live instance shares their folders. A file nobody holds a lock on belongs
// to an instance that has ended (however it ended) and is removed by the
// next instance that asks. The file also carries the time of the last
// heartbeat (every five minutes), for people looking at the folder.
//
// Main thread only.
class UT_MultipleInstancesUtil
{
public:
    static constexpr int kHeartbeatMilliseconds = 300000;

    // The one registry, created on first use.
    static UT_MultipleInstancesUtil* Instance();

    // True when a live instance other than this one has a file; removes the
    // files of ended instances on the way.
    bool IsThereOtherInstance() const;
    // Rewrites the heartbeat time in place (and recreates the file if
    // somebody removed it).
    void LogMyInstance() const;
    // Deletes the registry (its file goes) and clears the instance pointer.
    void OnAppClosing();

    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", fixed for the object's life.
    const UT_String& GetInstanceId() const { return m_instanceId; }
    // This instance's file; empty when it could not be made.
    UT_String GetInstanceFilePath() const;

    static UT_String GetRegistryFolder();

private:
    UT_MultipleInstancesUtil();
    ~UT_MultipleInstancesUtil();
    UT_MultipleInstancesUtil(const UT_MultipleInstancesUtil&) = delete;
    UT_MultipleInstancesUtil& operator=(const UT_MultipleInstancesUtil&) = delete;

    void OpenInstanceFile() const;
    void CloseInstanceFile() const;

    UT_String m_instanceId;
    mutable int m_fd = -1;
    mutable UT_String m_path;
    std::unique_ptr<QObject> m_receiver;
    QTimer* m_timer = nullptr; // owned by m_receiver
};
