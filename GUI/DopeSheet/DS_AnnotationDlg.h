/*
 * Carries a note in and out of a dialog; the text lives in the form's field, which is only pointed
 * to.
 */
#pragma once

#include "UI_DialogController.h"

class QPlainTextEdit;
class QWidget;

// Edits a note of several lines.
class DS_AnnotationDlg : public UI_DialogController
{
public:
    explicit DS_AnnotationDlg(QWidget* parent);

    void SetAnnotation(const UT_String& text);
    UT_String GetAnnotation() const;

private:
    QPlainTextEdit* m_annotationEdit = nullptr;
};
