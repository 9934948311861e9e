#pragma once

#include "EX_ExportDialogInterface.h"

#include <QDialog>

#include <functional>
#include <vector>

class CAnimationSetObj;
class EX_ExporterBase;
class QAbstractButton;
class QLineEdit;

// The strip-page export dialog: a layout, a destination, a title and an
// author; then the output file. It only ever chooses the strip-page exporter.
class EX_PagerowExportDialog : public QDialog, public EX_ExportDialogInterface
{
    Q_OBJECT

public:
    // Builds an XML view into a container, connecting its slots to the owner.
    // The user-interface layer installs it; without one the dialog is empty.
    using ViewBuilder = std::function<bool(QWidget* owner, QWidget* container, const QString& path)>;
    static void SetViewBuilder(ViewBuilder builder);

    EX_PagerowExportDialog(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, QWidget* parent);

    bool Execute() override;
    UT_String GetTitle() override;
    UT_String GetAuthor() override;

    bool DoExportTo(uint32_t format);
    int Layout() const { return m_layout; }
    int Destination() const { return m_destination; }

public Q_SLOTS:
    void OnOK();
    void OnCancel();
    void OnExportToPdf();
    void OnExportToJpg();
    void OnExportToHtml();
    void OnExportToPrinter();
    void OnChooseHorizontal();
    void OnChooseVertical();
    void OnChooseSeparatePage();
    void UpdateButtonState();

private:
    QString AskForFile(const QString& start);

    int m_layout = 0;
    int m_destination = 0;
    QAbstractButton* m_vertical = nullptr;
    QAbstractButton* m_horizontal = nullptr;
    QAbstractButton* m_separate = nullptr;
    QAbstractButton* m_pdf = nullptr;
    QAbstractButton* m_jpg = nullptr;
    QAbstractButton* m_html = nullptr;
    QAbstractButton* m_printer = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_author = nullptr;
};
