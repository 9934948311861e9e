#pragma once

#include "UT_String.h"

#include <QWidget>

#include <vector>

class QKeyEvent;
class QLineEdit;

// A preset of a new project; this program uses the frame rate, the width
// and the height.
struct SAniPreset
{
    UT_String m_first;
    UT_String m_second;
    UT_String m_frameRate;
    UT_String m_width;
    UT_String m_height;
    UT_String m_sixth;
};

// The fields of a new project: name, frame rate, width and height, chosen
// from presets whose last one is the user's own. The form or owner that
// uses it attaches the name field and the create button, and fills the
// presets; the parameters are valid while the name is not empty.
class SU_NewProjectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SU_NewProjectWidget(QWidget* parent);

    // Forms that name the class "SU_NewProjectWidget" get this widget.
    static void RegisterFormClass();

    bool CheckValidity() const;

    // The name field's edits reach OnEditProjectName.
    void SetNameField(QLineEdit* field);
    // A managed create button is enabled only while the parameters are valid
    // and its clicks become CreateClicked().
    void SetCreateButton(QWidget* button, bool manage);
    void SetPresets(std::vector<SAniPreset> presets) { m_presets = std::move(presets); }
    const std::vector<SAniPreset>& GetPresets() const { return m_presets; }
    const SAniPreset& GetCurrentPreset() const { return m_currentPreset; }

Q_SIGNALS:
    void ValidityOfParameters(bool v);
    void KeyEnterPress();
    void CreateClicked();

public Q_SLOTS:
    void OnPresetSelChanged(int newSel);
    void OnEditFrameRate(QString newFR);
    void OnEditWidth(QString newW);
    void OnEditHeight(QString newH);
    void OnEditProjectName(QString newPN);
    void OnCreateClicked(bool checked);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ValidityChanged();
    void UserEdit();

    std::vector<SAniPreset> m_presets;
    SAniPreset m_currentPreset;
    QLineEdit* m_nameField = nullptr;
    bool m_managesCreateButton = false;
    QWidget* m_createButton = nullptr;
};
