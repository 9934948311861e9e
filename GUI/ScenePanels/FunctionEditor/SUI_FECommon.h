#pragma once

#include <QDoubleValidator>
#include <QString>

class QLineEdit;

// What the function-editor panels share: the tools, the number text of the
// value fields and the cut of a typed text to a field's decimals.
struct SUI_FECommon
{
    enum enFEDTools_t : int
    {
        kSelect = 0,
        kZoom = 1,
        kHand = 2,
        kGrid = 3,
        kResetView = 4,
        kAddKey = 5,
        kDeleteKey = 6,
        kLockInTime = 7,
        kToolCount = 8
    };

    // The decimals of the values panels.
    static constexpr int kDecimals = 4;

    // "---" when undefined (or not finite), a whole value without decimals,
    // any other in fixed notation with `decimals` decimals.
    static QString FormatValue(double value, bool undefined, int decimals);
    // The number of a field's text; 0 when the text is no finite number.
    static double ParseValue(const QString& text);
};

// A validator of plain decimals that lets a text with more decimals through,
// so that the commit can cut it to the validator's decimals.
class DoubleRoundUp : public QDoubleValidator
{
public:
    DoubleRoundUp(double bottom, double top, int decimals, QObject* parent);

    State validate(QString& text, int& position) const override;
    // trunc(number x 10^d) / 10^d in fixed notation with d decimals: a cut
    // toward zero, not a rounding; nothing with negative decimals or a text
    // that is no number.
    void roundDouble(QString& text) const;
};
