/*
 * Keeps a row of line edits and the numbers behind them in step. SetField writes a number from the
 * program into its edit without calling back, while a user's edit goes through Commit, which cuts
 * the text, stores the number read from it and then calls the callback. A field's index is its
 * position in the names list, and it serves as the handle in the calls and in the callback.
 */
#include "SUI_FEValueFields.h"

#include "SUI_FECommon.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QWidget>

#include <limits>

SUI_FEValueFields::SUI_FEValueFields(
    QWidget* panel, const std::vector<QString>& names, const std::vector<int>& decimals, Committed committed)
    : m_committed(std::move(committed))
{
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const double limit = std::numeric_limits<double>::max();
    // decimals needs an entry for each name, since it is read at the same index without a check.
    for (size_t i = 0; i < names.size(); ++i) {
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(names[i]);
        edit->setValidator(new DoubleRoundUp(-limit, limit, decimals[i], edit));
        edit->setText(SUI_FECommon::FormatValue(0.0, true, SUI_FECommon::kDecimals));
        layout->addWidget(edit);
        m_fields.push_back({edit, 0.0, true});
        const int field = int(i);
        // The panel as context ends the connections with the panel; until then the captured this
        // must stay alive and in place.
        QObject::connect(edit, &QLineEdit::returnPressed, panel, [this, field] { OnReturnPressed(field); });
        QObject::connect(edit, &QLineEdit::editingFinished, panel, [this, field] { OnLostFocus(field); });
    }
}

void SUI_FEValueFields::SetField(int field, double value, bool undefined)
{
    if (field < 0 || field >= Count())
        return;
    Field& f = m_fields[size_t(field)];
    f.m_value = value;
    f.m_undefined = undefined;
    // setText clears the modified flag, so leaving the field later does not commit this text.
    f.m_edit->setText(SUI_FECommon::FormatValue(value, undefined, SUI_FECommon::kDecimals));
}

double SUI_FEValueFields::GetField(int field) const
{
    QLineEdit* edit = GetLineEdit(field);
    return edit ? SUI_FECommon::ParseValue(edit->text()) : 0.0;
}

double SUI_FEValueFields::StoredValue(int field) const
{
    return field >= 0 && field < Count() ? m_fields[size_t(field)].m_value : 0.0;
}

bool SUI_FEValueFields::IsUndefined(int field) const
{
    return field < 0 || field >= Count() || m_fields[size_t(field)].m_undefined;
}

void SUI_FEValueFields::EnableField(int field, bool enable)
{
    if (QLineEdit* edit = GetLineEdit(field))
        edit->setEnabled(enable);
}

QLineEdit* SUI_FEValueFields::GetLineEdit(int field) const
{
    return field >= 0 && field < Count() ? m_fields[size_t(field)].m_edit : nullptr;
}

void SUI_FEValueFields::Commit(int field)
{
    Field& f = m_fields[size_t(field)];
    if (auto* validator = dynamic_cast<const DoubleRoundUp*>(f.m_edit->validator())) {
        QString text = f.m_edit->text();
        validator->roundDouble(text);
        f.m_edit->setText(text);
    }
    // Stored from the cut text, so 1.23456 at 4 decimals stores and reports 1.2345.
    f.m_value = SUI_FECommon::ParseValue(f.m_edit->text());
    f.m_undefined = false;
    if (m_committed)
        m_committed(field, f.m_value);
}

void SUI_FEValueFields::OnReturnPressed(int field)
{
    if (field < 0 || field >= Count())
        return;
    Commit(field);
    // Selected after Commit, because its setText would drop the selection.
    m_fields[size_t(field)].m_edit->selectAll();
}

void SUI_FEValueFields::OnLostFocus(int field)
{
    if (field < 0 || field >= Count())
        return;
    Field& f = m_fields[size_t(field)];
    // A Return commit rewrites the text, which leaves it unmodified; a field
    // only tabbed through ("---" included) keeps its value.
    if (!f.m_edit->isModified() || SUI_FECommon::ParseValue(f.m_edit->text()) == f.m_value)
        return;
    Commit(field);
    f.m_edit->deselect();
    f.m_edit->setCursorPosition(0);
}
