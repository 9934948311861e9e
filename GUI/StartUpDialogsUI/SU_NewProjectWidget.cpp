/*
 * Keeps a new project's values in step with the fields the owner attaches. An edit of frame rate,
 * width or height updates m_currentPreset and then the last preset, while a name edit affects
 * validity alone. Either way validity is worked out afresh, signalled, and passed on to a managed
 * create button. The attached field and button are kept as plain pointers, so they must stay alive
 * while attached.
 */
#include "SU_NewProjectWidget.h"

#include "UI_WidgetFactory.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

QWidget* MakeNewProjectWidget(QWidget* parent, const QString& name)
{
    auto* widget = new SU_NewProjectWidget(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace

SU_NewProjectWidget::SU_NewProjectWidget(QWidget* parent)
    : QWidget(parent)
{ }

void SU_NewProjectWidget::RegisterFormClass()
{
    UI_WidgetFactory::RegisterWidget(QStringLiteral("SU_NewProjectWidget"), &MakeNewProjectWidget);
}

bool SU_NewProjectWidget::CheckValidity() const
{
    // Invalid while no field is attached. The text is not trimmed, so a name of one space counts
    // as valid.
    return m_nameField && !m_nameField->text().isEmpty();
}

void SU_NewProjectWidget::SetNameField(QLineEdit* field)
{
    // Drops the old field's connections to this widget; otherwise its edits would still report
    // validity changes.
    if (m_nameField)
        disconnect(m_nameField, nullptr, this, nullptr);
    m_nameField = field;
    if (field)
        connect(field, &QLineEdit::textChanged, this, &SU_NewProjectWidget::OnEditProjectName);
}

void SU_NewProjectWidget::SetCreateButton(QWidget* button, bool manage)
{
    if (auto* previous = qobject_cast<QAbstractButton*>(m_createButton))
        disconnect(previous, nullptr, this, nullptr);
    m_createButton = button;
    m_managesCreateButton = manage;
    // Other widgets have no clicked signal; they are still enabled and disabled below.
    if (auto* clickable = qobject_cast<QAbstractButton*>(button))
        connect(clickable, &QAbstractButton::clicked, this, &SU_NewProjectWidget::OnCreateClicked);
    // Sets the starting state. Attach the name field first: SetNameField does not update the
    // button, which would stay disabled until an edit.
    if (manage && button)
        button->setEnabled(CheckValidity());
}

void SU_NewProjectWidget::ValidityChanged()
{
    const bool valid = CheckValidity();
    Q_EMIT ValidityOfParameters(valid);
    if (m_managesCreateButton && m_createButton)
        m_createButton->setEnabled(valid);
}

void SU_NewProjectWidget::UserEdit()
{
    ValidityChanged();
    // back() on an empty vector is undefined.
    if (m_presets.empty())
        return;
    // The last entry is the user's own. With three presets, an edited width goes into the third
    // and the first two keep theirs.
    SAniPreset& own = m_presets.back();
    own.m_frameRate = m_currentPreset.m_frameRate;
    own.m_width = m_currentPreset.m_width;
    own.m_height = m_currentPreset.m_height;
}

void SU_NewProjectWidget::OnPresetSelChanged(int) { }

void SU_NewProjectWidget::OnEditFrameRate(QString newFR)
{
    m_currentPreset.m_frameRate = UT_String(newFR);
    UserEdit();
}

void SU_NewProjectWidget::OnEditWidth(QString newW)
{
    m_currentPreset.m_width = UT_String(newW);
    UserEdit();
}

void SU_NewProjectWidget::OnEditHeight(QString newH)
{
    m_currentPreset.m_height = UT_String(newH);
    UserEdit();
}

void SU_NewProjectWidget::OnEditProjectName(QString)
{
    ValidityChanged();
}

void SU_NewProjectWidget::OnCreateClicked(bool)
{
    // The click is connected for an unmanaged button too; the flag is what holds the signal back.
    if (m_managesCreateButton)
        Q_EMIT CreateClicked();
}

void SU_NewProjectWidget::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key, Key_Enter the one on the keypad. Other keys are ignored, so that
    // Qt offers them to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT KeyEnterPress();
        return;
    }
    event->ignore();
}
