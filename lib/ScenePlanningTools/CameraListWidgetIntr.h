#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The tool bar's list of the scene's cameras as a model: the rows' texts
// and the current row. A view (a combo box) shows it and sets the current
// row; every change of the current row by SetCurrentRow is announced.
class CameraListWidgetIntr : public QObject
{
    Q_OBJECT

public:
    void Clear();
    void AddItem(const QString& text) { m_items.append(text); }
    int Count() const { return int(m_items.size()); }
    QString ItemText(int row) const { return row >= 0 && row < Count() ? m_items[row] : QString(); }
    int GetCurrentRow() const { return m_current; }
    // Quietly, as a list refill does.
    void SetCurrentRowSilently(int row);
    // As the user's choice: announced when the row changes.
    void SetCurrentRow(int row);

Q_SIGNALS:
    void selectionChanged();

private:
    QStringList m_items;
    int m_current = -1;
};
