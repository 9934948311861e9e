/*
 * Holds the camera names and the chosen index, and pushes each change to every tool bar in the
 * shared list, names and selection separately. Tool bars reach the model through GetInstance,
 * which is null while none is registered.
 */
#include "CameraListWidgetMac.h"

#include "UI_CarbonToolBar.h"

namespace {

CameraListWidgetMac*& Instance()
{
    static CameraListWidgetMac* s_instance = nullptr;
    return s_instance;
}

} // namespace

CameraListWidgetMac::CameraListWidgetMac(QObject* parent)
    : CameraListWidgetIntr(parent)
{
    Instance() = this;
}

CameraListWidgetMac::~CameraListWidgetMac()
{
    // An older model destroyed after a newer one was made must not unregister the newer.
    if (Instance() == this)
        Instance() = nullptr;
}

CameraListWidgetMac* CameraListWidgetMac::GetInstance()
{
    return Instance();
}

void CameraListWidgetMac::clear()
{
    m_cameras.clear();
    for (UI_CarbonToolBar* bar : UI_CarbonToolBar::s_carbonToolBarList)
        bar->SyncCameraControlText();
}

void CameraListWidgetMac::insertItem(UT_String const& name)
{
    m_cameras.push_back(name);
    for (UI_CarbonToolBar* bar : UI_CarbonToolBar::s_carbonToolBarList)
        bar->SyncCameraControlText();
}

int CameraListWidgetMac::count() const
{
    return static_cast<int>(m_cameras.size());
}

void CameraListWidgetMac::setCurrentItem(unsigned long index)
{
    m_current = static_cast<int>(index);
    for (UI_CarbonToolBar* bar : UI_CarbonToolBar::s_carbonToolBarList)
        bar->SyncCameraControlSelection();
}

int CameraListWidgetMac::currentItem() const
{
    return m_current;
}

std::vector<UT_String> CameraListWidgetMac::cameraList()
{
    return m_cameras;
}

void CameraListWidgetMac::UserChose(int index)
{
    // The index is set before the signal, so listeners read the new choice. setCurrentItem alone
    // emits nothing.
    setCurrentItem(static_cast<unsigned long>(index));
    Q_EMIT selectionChanged();
}
