#pragma once

#include <QLineEdit>

// The line edit of a "lineedit" element.
class VYX_LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    VYX_LineEdit(QWidget* parent, const QString& name);
};
