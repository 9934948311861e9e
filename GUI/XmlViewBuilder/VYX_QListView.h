#pragma once

#include <QTreeWidget>

// The tree list of a "listview" element; the owner fills it. A skin style keeps its items clear of the
// style's frame images through the viewport margin.
class VYX_QListView : public QTreeWidget
{
    Q_OBJECT
public:
    VYX_QListView(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});

    void setMargin(int margin);
};
