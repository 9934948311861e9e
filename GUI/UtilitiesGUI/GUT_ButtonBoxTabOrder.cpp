#include "GUT_ButtonBoxTabOrder.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace {

// The box lays its buttons out in the desktop's order; the items of its
// layout are that order. The box itself stands in the focus chain with its
// first button as focus proxy: left between two buttons (where the toolkit
// puts it), it sends Tab from the one before it back to that first button.
// It goes just before its buttons, as a plain stop that takes no focus.
void OrderTabsAsLaidOut(QDialogButtonBox& box)
{
    QLayout* layout = box.layout();
    if (!layout)
        return;
    const Qt::FocusPolicy policy = box.focusPolicy();
    // Only a widget that takes focus, without a proxy, is placed as itself;
    // a proxy set again would move the box back.
    box.setFocusProxy(nullptr);
    box.setFocusPolicy(Qt::TabFocus);
    QWidget* previous = &box;
    for (int i = 0; i < layout->count(); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(layout->itemAt(i)->widget());
        if (!button)
            continue;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    box.setFocusPolicy(policy);
}

// Lays the order down again once the box is on screen: the toolkit moves
// the box within the chain again while it shows it, and buttons added or a
// style changed since may have moved.
class TabOrderKeeper : public QObject
{
public:
    static constexpr const char* kName = "GUT_TabOrderKeeper";

    explicit TabOrderKeeper(QDialogButtonBox* box)
        : QObject(box)
    {
        setObjectName(QLatin1String(kName));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QPointer<QDialogButtonBox> box = static_cast<QDialogButtonBox*>(watched);
            QTimer::singleShot(0, this, [box] {
                if (box)
                    OrderTabsAsLaidOut(*box);
            });
        }
        return false;
    }
};

} // namespace

void GUT_KeepTabOrderAsShown(QDialogButtonBox* box)
{
    if (!box)
        return;
    OrderTabsAsLaidOut(*box);
    if (!box->findChild<QObject*>(QLatin1String(TabOrderKeeper::kName), Qt::FindDirectChildrenOnly))
        new TabOrderKeeper(box);
}
