#pragma once

#include <QTranslator>

// Gives the toolkit's own menu-bar and wizard texts ("About %1", "< &Back"...)
// their localised form from the default string table. Installed only for a
// language other than English.
class KVOMacMenuTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit KVOMacMenuTranslator(QObject* parent);

    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;
};
