#pragma once

#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

// The number fields of a values panel: each a line edit with a stored value
// and an undefined flag. Return commits (even an unchanged number) and then
// selects the text; focus loss commits only a changed number.
class SUI_FEValueFields
{
public:
    using Committed = std::function<void(int field, double value)>;

    SUI_FEValueFields(
        QWidget* panel, const std::vector<QString>& names, const std::vector<int>& decimals, Committed committed);

    int Count() const { return int(m_fields.size()); }
    void SetField(int field, double value, bool undefined);
    double GetField(int field) const;
    double StoredValue(int field) const;
    bool IsUndefined(int field) const;
    void EnableField(int field, bool enable);
    QLineEdit* GetLineEdit(int field) const;

    void OnReturnPressed(int field);
    void OnLostFocus(int field);

private:
    void Commit(int field);

    struct Field
    {
        QLineEdit* m_edit = nullptr;
        double m_value = 0.0;
        bool m_undefined = true;
    };
    std::vector<Field> m_fields;
    Committed m_committed;
};
