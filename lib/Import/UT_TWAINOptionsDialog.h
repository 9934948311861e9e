#pragma once

#include <QDialog>

#include <functional>

class QFormLayout;
class QPushButton;
class QWidget;

// A scanner's settings window: one field per option the device describes
// (check boxes, number fields, lists, buttons; inactive options greyed),
// each change written to the device at once, and the Scan and Close buttons.
// Shown application-modal while the source is enabled; closing it asks to
// close the source.
class UT_TWAINOptionsDialog : public QDialog
{
public:
    // `device` is an open SANE handle that outlives the dialog.
    UT_TWAINOptionsDialog(void* device, std::function<void()> scan, std::function<void()> close);

    // While busy, nothing can be changed and the window does not close.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }
    // Builds the fields again from the device's descriptors.
    void Rebuild();

protected:
    void reject() override;
    void closeEvent(class QCloseEvent* event) override;

private:
    void AddOption(int index);
    // Writes a value; false when the device refused it.
    bool Write(int index, void* value);

    void* m_device;
    std::function<void()> m_scan;
    std::function<void()> m_close;
    QWidget* m_fields = nullptr;
    QFormLayout* m_form = nullptr;
    QPushButton* m_scanButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_busy = false;
    bool m_rebuildPending = false;
};
