#pragma once

#include <QObject>

class QLineEdit;

// The focus-loss signal of the line edit it belongs to (its parent). Qt ends
// editing only for text the edit's validator accepts, while the effect panels
// must see every focus loss to refuse a value out of range.
class FXUI_FocusLossRelay : public QObject
{
    Q_OBJECT

public:
    explicit FXUI_FocusLossRelay(QLineEdit* edit);

Q_SIGNALS:
    void lostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
