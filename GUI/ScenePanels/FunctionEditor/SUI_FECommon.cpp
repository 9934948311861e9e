/*
 * Converts between numbers and the text of a number field, and cuts a typed text to a fixed count
 * of decimals. QString's own conversions and the validator's locale are those of the C locale, so
 * a dot is the decimal point under any system locale. The validator lets a text with too many
 * decimals pass, and roundDouble then cuts it at commit.
 */
#include "SUI_FECommon.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QString SUI_FECommon::FormatValue(double value, bool undefined, int decimals)
{
    if (undefined || !std::isfinite(value))
        return QStringLiteral("---");
    // 3.0 gives "3", but 3.00001 with 4 decimals is not whole and gives "3.0000".
    if (value == std::trunc(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', decimals);
}

double SUI_FECommon::ParseValue(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

DoubleRoundUp::DoubleRoundUp(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
    setNotation(QDoubleValidator::StandardNotation);
    setLocale(QLocale::c());
}

QValidator::State DoubleRoundUp::validate(QString& text, int& position) const
{
    const State state = QDoubleValidator::validate(text, position);
    if (state != Invalid)
        return state;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The base class refuses 1.23456 for 4 decimals; a finite number in range passes here.
    return ok && std::isfinite(value) && value >= bottom() && value <= top() ? Acceptable : Invalid;
}

void DoubleRoundUp::roundDouble(QString& text) const
{
    const int d = decimals();
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (d < 0 || !ok || !std::isfinite(value))
        return;
    // The cut works on decimal digits: trunc(x * 10^d) in binary turns a
    // typed 0.29 into 0.28, because 0.29 * 100 is 28.999...
    // A plain decimal text is cut as typed; another notation goes through a
    // fixed text with spare digits.
    static const QRegularExpression plain(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]*)?$"));
    QString digits = text.trimmed();
    if (!plain.match(digits).hasMatch())
        digits = QString::number(value, 'f', std::min(d + 6, 300));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0)
        digits.truncate(d == 0 ? point : point + 1 + d);
    const double cut = digits.toDouble() + 0.0;
    // -0.001 cut to 2 decimals leaves "-0.00"; a negative zero equals 0.0, so the text becomes
    // "0.00".
    text = QString::number(cut == 0.0 ? 0.0 : cut, 'f', d);
}
