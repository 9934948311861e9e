/*
 * Loads the annotation form and copies plain text to and from its edit field, line breaks
 * included. Without the field, setting does nothing and reading gives an empty string.
 */
#include "DS_AnnotationDlg.h"

#include <QDialog>
#include <QPlainTextEdit>

DS_AnnotationDlg::DS_AnnotationDlg(QWidget* parent)
    : UI_DialogController(nullptr, "Annotation Dialog")
{
    LoadDialog("forms/DS_AnnotationDlg.ui", parent, true);
    m_annotationEdit = Dialog()->findChild<QPlainTextEdit*>(QStringLiteral("m_annotationEdit"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

void DS_AnnotationDlg::SetAnnotation(const UT_String& text)
{
    if (m_annotationEdit)
        m_annotationEdit->setPlainText(text.ToQString());
}

UT_String DS_AnnotationDlg::GetAnnotation() const
{
    return m_annotationEdit ? UT_String(m_annotationEdit->toPlainText()) : UT_String();
}
