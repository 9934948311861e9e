#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// A developer's window for trying widget styles and style sheets while the
// program runs ("-style" on the command line): a toolkit style, one of the
// three sheets of the resources, the sheet's text to edit and Apply, which
// gives the text to the whole application. Nothing is saved.
class GUI_StyleSheetEditor : public QWidget
{
    Q_OBJECT

public:
    GUI_StyleSheetEditor(QWidget* parent, const char* name);

    // Reads "Styles/<name in lower case>.qss" (empty when missing), shows
    // it and applies it unchanged.
    void loadStyleSheet(const QString& sheetName);

    QComboBox* StyleCombo() const { return m_styleCombo; }
    QComboBox* StyleSheetCombo() const { return m_styleSheetCombo; }
    QPlainTextEdit* TextEdit() const { return m_textEdit; }
    QPushButton* ApplyButton() const { return m_applyButton; }

public Q_SLOTS:
    void OnStyleComboActivated(QString styleName);
    void OnStyleSheetComboActivated(QString sheetName);
    void OnStyleTextEditTextChanged();
    void OnApplyButtonClicked();

private:
    void FinishCreate();

    QComboBox* m_styleCombo = nullptr;
    QComboBox* m_styleSheetCombo = nullptr;
    QPlainTextEdit* m_textEdit = nullptr;
    QPushButton* m_applyButton = nullptr;
};
