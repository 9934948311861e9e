#pragma once

#include <QDialog>

// The art library's organiser: the user arranges the catalogues and
// confirms or cancels.
// TODO(TemplateBrowserLib): the catalogues and their arranging.
class TB_ArtLibraryOrganizer : public QDialog
{
    Q_OBJECT

public:
    TB_ArtLibraryOrganizer(QWidget* parent, Qt::WindowFlags flags = {});

    void FinishCreate();
};
