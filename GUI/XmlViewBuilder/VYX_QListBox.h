#pragma once

#include <QListWidget>

// The list of a "listbox" element; the owner fills it. A skin style keeps its items clear of the
// style's frame images through the viewport margin.
class VYX_QListBox : public QListWidget
{
    Q_OBJECT
public:
    VYX_QListBox(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});

    void setMargin(int margin);
};
