/*
 * Stands in for a driver, its devices and their sessions, so that tests run without hardware. The
 * session reads its script from public members, which a test fills before the call and inspects
 * afterwards. Parameters are cast to IMA_ParametersImpl without a check, so callers must pass that
 * type. Captures walk through the page list with a counter, and results that are to come later are
 * only marked as such: the test delivers them itself.
 */
#pragma once

// A scripted driver for the tests: its session captures pages from a list,
// answers properties from a map and remembers what it was asked.
#include "IMA_ObjectInterface.h"
#include "IMA_ParametersImpl.h"
#include "IMA_PixelData_QImage.h"
#include "IMA_SessionInterface.h"

#include <QCoreApplication>
#include <QImage>
#include <QVariantMap>

#include <functional>
#include <vector>

// Makes the Qt application on the first call unless one exists already; later calls return the
// same one. The arguments are static because QCoreApplication keeps referring to argc and argv for
// as long as it lives.
inline QCoreApplication& imaTestApplication()
{
    static int argc = 1;
    static char name[] = "ImageAcquisition_tests";
    static char* argv[] = {name, nullptr};
    [[maybe_unused]] static QCoreApplication* app
        = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

class ImaFakeSession : public IMA_SessionInterface
{
public:
    QVariantMap properties;
    // Status answered per written name; absent names get 0.
    QVariantMap writeStatus;
    QVariantMap written;
    // One entry per page; a null image leaves the buffer empty.
    std::vector<QImage> pages;
    // Makes capture answer "async" and leave the buffer untouched.
    bool deliverLater = false;
    int captureCalls = 0;
    int previewCalls = 0;
    int cancelCalls = 0;
    // Optional flag of the test, set by the destructor, so it must outlive the session.
    bool* destroyed = nullptr;

    ~ImaFakeSession() override
    {
        if (destroyed)
            *destroyed = true;
    }

    bool listProperties(IMA_Parameters* out) override
    {
        auto* set = static_cast<IMA_ParametersImpl*>(out);
        set->setValue(QStringLiteral("properties"), QVariant(QStringList(properties.keys())));
        return true;
    }
    bool readProperties(const IMA_Parameters* in, IMA_Parameters* out) override
    {
        const auto* names = static_cast<const IMA_ParametersImpl*>(in);
        auto* set = static_cast<IMA_ParametersImpl*>(out);
        // Names without a value are left out of the answer, and the call still succeeds. The
        // caller has to cope with the gap.
        for (const QString& name : names->propertyNames())
            if (properties.contains(name))
                set->setValue(name, properties.value(name));
        return true;
    }
    bool writeProperties(const IMA_Parameters* in, IMA_Parameters* out) override
    {
        const auto* set = static_cast<const IMA_ParametersImpl*>(in);
        for (const QString& name : set->propertyNames()) {
            // The value is recorded even when the status for it is a refusal, so this map shows
            // what was asked and not what was accepted.
            written.insert(name, set->value(name));
            static_cast<IMA_ParametersImpl*>(out)->setValue(name, writeStatus.value(name, QVariant(0)));
        }
        return true;
    }
    const unsigned long long* pixelFormats() const override
    {
        // Static because the caller gets a bare pointer; the 0 ends the list.
        static const unsigned long long formats[] = {0x200102, 0};
        return formats;
    }
    bool preview(const IMA_Parameters* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        ++previewCalls;
        if (in->getInteger("async") != 0) {
            out->setInteger("async", 1);
            return true;
        }
        buffer->setSize(2, 2);
        return true;
    }
    bool capture(const IMA_Parameters* in, IMA_Parameters* out, IMA_PixelData* buffer) override
    {
        // The counter is not reset between runs, so a second run goes on in the list where the
        // first stopped. Calls past the end bring no page.
        const std::size_t page = std::size_t(captureCalls++);
        if (deliverLater) {
            out->setInteger("async", 1);
            return true;
        }
        // The buffer gets a heap copy, and the list keeps its own page for later comparison.
        if (page < pages.size() && !pages[page].isNull())
            buffer->setObject(new QImage(pages[page]));
        // With three pages, indexes 0 and 1 answer 1 and index 2 answers 0. A null page answers by
        // the same rule. Adding 1 to page, not subtracting from size(), avoids a wrap when the
        // list is empty.
        out->setInteger("feeder_call_for_more", page + 1 < pages.size() ? 1 : 0);
        return true;
    }
    bool cancelCapture(const IMA_Parameters*, IMA_Parameters*) override
    {
        ++cancelCalls;
        return true;
    }
    bool startPreviewing(const IMA_Parameters*, IMA_Parameters*, IMA_PixelData*) override { return true; }
    bool stopPreviewing(const IMA_Parameters*, IMA_Parameters*) override { return true; }
    bool close(const IMA_Parameters*) override { return true; }
    bool showSettingsDialog(WId parent) override
    {
        dialogParents.push_back(parent);
        return true;
    }
    std::vector<WId> dialogParents;
};

class ImaFakeDevice : public IMA_DeviceInterface
{
public:
    bool refuseSessions = false;
    // Not owned: the device never deletes these sessions, so an entry is valid only until its user
    // deletes it.
    std::vector<ImaFakeSession*> opened;

    bool listProperties(IMA_Parameters*) override { return false; }
    bool readProperties(const IMA_Parameters*, IMA_Parameters*) override { return false; }
    IMA_SessionInterface* openSession(const IMA_Parameters*, IMA_Parameters*) override
    {
        if (refuseSessions)
            return nullptr;
        opened.push_back(new ImaFakeSession);
        return opened.back();
    }
};

class ImaFakeDriver : public IMA_DriverInterface
{
public:
    explicit ImaFakeDriver(int kind)
        : m_kind(kind)
    { }
    int lookups = 0;

    bool listProperties(IMA_Parameters*) override { return false; }
    bool readProperties(const IMA_Parameters* in, IMA_Parameters* out) override
    {
        // Answers with the name whatever was asked for.
        static_cast<IMA_ParametersImpl*>(out)->setValue(QStringLiteral("driverName"), QVariant(QStringLiteral("fake")));
        return true;
    }
    void lookForDevices() override { ++lookups; }
    int driverKind() const override { return m_kind; }

private:
    int m_kind;
};

// A page of one colour, so that the tests can tell pages apart.
inline QImage imaTestPage(QRgb colour)
{
    // Pages are 3 by 2, unlike the 2 by 2 previews.
    QImage page(3, 2, QImage::Format_ARGB32);
    page.fill(colour);
    return page;
}
