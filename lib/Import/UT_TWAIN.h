#pragma once

#include "UT_TWAINTypes.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

class BM_UncompressedBitmap;
class QEventLoop;
class UT_TWAINListener;
class UT_TWAINManager;

// The program's one connection to a scanner. It lets the user pick a
// source, opens and enables it with its settings window, receives every
// image scanned as strips and hands each, as a bitmap, to a listener.
// States: 2 manager loaded, 3 manager open, 4 source open, 5 source
// enabled, 6 transfer ready, 7 transferring. Operations answer the
// manager's code, or -1 when the state does not allow them.
class UT_TWAIN : public QObject
{
    Q_OBJECT

public:
    // The existing connection, or a new one that becomes it; the caller
    // deletes it when done.
    static UT_TWAIN* CreateInstance();
    // The manager new connections use (the SANE one when none is set); the
    // caller keeps it alive while connections exist. Null restores SANE.
    static void SetManager(UT_TWAINManager* manager);

    UT_TWAIN(const char* manufacturer, const char* productFamily, const char* productName, const char* versionInfo,
        uint16_t majorVersion, uint16_t minorVersion);
    ~UT_TWAIN() override;

    int selectDS();
    int openDS();
    // Runs a whole scanner session with the listener; returns when the
    // source's window was closed.
    int enableDS(UT_TWAINListener* listener);
    int disableDS();
    int registerCallback(TWAIN_Callback procedure, uintptr_t reference);
    int GetState() const { return m_state; }
    const TW_IDENTITY& GetSourceIdentity() const { return m_source; }

    static uint16_t TWAIN_callback(
        TW_IDENTITY* origin, TW_IDENTITY* destination, uint32_t group, uint16_t dataType, uint16_t message, char* data);
    // Copies one strip into the bitmap, clipped to the bitmap's rows and
    // row bytes and to the strip's buffer.
    static void CopyImageData(
        const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& strip, BM_UncompressedBitmap* bitmap, unsigned char* buffer);

    static UT_TWAIN* s_instance;

private Q_SLOTS:
    void closeRequest();
    void xferReady();

private:
    uint16_t Call(TW_IDENTITY* destination, uint32_t group, uint16_t dataType, uint16_t message, void* data);
    // Opens the manager in state 2; false when it stays closed.
    bool OpenManager(uint16_t& code);
    // Ends one image: the bitmap goes to the listener or is dropped.
    void TransferOneImage();

    int m_state = 2;
    uint32_t m_parent = 0;
    TW_IDENTITY m_application;
    TW_IDENTITY m_source;
    UT_TWAINListener* m_listener = nullptr;
    UT_TWAINManager* m_manager = nullptr;
    QEventLoop* m_modalLoop = nullptr;
};
