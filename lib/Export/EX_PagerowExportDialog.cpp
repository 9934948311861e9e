/*
 * Turns button clicks into one format id, a destination OR-ed with a layout, and resolves that id
 * to an exporter and an output file. The constructor restores the last path and id from the
 * preferences, lets the installed builder fill the dialog from an XML layout, then finds the
 * widgets by name, so SetViewBuilder has to be called before a dialog is made. The choice slots
 * change one of two members and refresh the buttons from both. OnOK passes the combined id to
 * DoExportTo, which asks for the file, fills the export fields and stores the choices for the next
 * dialog.
 */
#include "EX_PagerowExportDialog.h"

#include "EX_PagerowExporter.h"
#include "PR_Preferences.h"
#include "RM_CoreResource.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>

namespace {

EX_PagerowExportDialog::ViewBuilder& Builder()
{
    static EX_PagerowExportDialog::ViewBuilder builder;
    return builder;
}

// An empty extension, as the printer formats have, leaves the path alone. Case does not matter, so
// "strip.PDF" is kept for "pdf", and only the last suffix counts, so "strip.v2" becomes
// "strip.v2.pdf".
QString WithExtension(const QString& path, const UT_String& extension)
{
    if (extension.empty() || QFileInfo(path).suffix().compare(extension.ToQString(), Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension.ToQString();
}

} // namespace

void EX_PagerowExportDialog::SetViewBuilder(ViewBuilder builder)
{
    Builder() = std::move(builder);
}

EX_PagerowExportDialog::EX_PagerowExportDialog(
    const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project, QWidget* parent)
    : QDialog(parent)
    , EX_ExportDialogInterface(exporters, project)
{
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    const UT_String userPath = prefs.LoadUserPref(UT_String(u"Export"), UT_String(u"UserPath"), UT_String());
    // Only the folder of the remembered path has to exist; the file itself may be gone.
    if (!userPath.empty() && QFileInfo(userPath.ToQString()).dir().exists()) {
        m_file = PL_FileSpec(userPath);
    } else {
        PL_FileSpec documents;
        documents.InitUserDocumentsFolder();
        documents.Add(UT_LoadString(UT_String(u"My comic")));
        m_file = documents;
    }
    if (Builder())
        Builder()(
            this, this, RM_CoreResource::RM_GetResourcePath(UT_String(u"Styles/shareDialogLayout.xml")).ToQString());

    const UT_Config* config = UT_Config::Instance();
    if (config) {
        setWindowTitle(config->GetConfig(UT_ConfigKey::kProductName).ToQString());
        setWindowIcon(
            QIcon(RM_CoreResource::RM_GetResourcePath(config->GetConfig(UT_ConfigKey::kAppIconSmall)).ToQString()));
    }
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    // The lookups need the builder to have run. A widget that is not found stays null, which
    // UpdateButtonState, GetTitle and GetAuthor allow for.
    const auto button = [this](const char* name) { return findChild<QAbstractButton*>(QLatin1String(name)); };
    m_vertical = button("vertical");
    m_horizontal = button("horizontal");
    m_separate = button("separate");
    m_pdf = button("pdfBtn");
    m_jpg = button("jpgBtn");
    m_html = button("htmlBtn");
    m_printer = button("printerBtn");
    m_title = findChild<QLineEdit*>(QStringLiteral("title"));
    m_author = findChild<QLineEdit*>(QStringLiteral("author"));

    // The fallback 65 is 64 | 1, the printer with the horizontal layout. The split below takes a
    // stored 4106 apart into 4104 (PDF) and 2 (vertical).
    const int32_t fallback = config ? config->GetConfig(UT_ConfigKey::kExportIDDefault) : 65;
    const int32_t exportId = prefs.LoadUserPref(UT_String(u"General"), UT_String(u"exportID"), fallback);
    m_destination = exportId & 0xFFF8;
    m_layout = exportId & 7;
}

bool EX_PagerowExportDialog::Execute()
{
    UpdateButtonState();
    return exec() == QDialog::Accepted;
}

UT_String EX_PagerowExportDialog::GetTitle()
{
    return m_title ? UT_String(m_title->text()) : UT_String();
}

UT_String EX_PagerowExportDialog::GetAuthor()
{
    return m_author ? UT_String(m_author->text()) : UT_String();
}

void EX_PagerowExportDialog::UpdateButtonState()
{
    // The buttons follow the two members, not the other way round; a stored id that matches no row
    // leaves its group unchecked.
    const std::pair<QAbstractButton*, bool> states[] = {
        {m_horizontal, m_layout == 1},
        {m_vertical, m_layout == 2},
        {m_separate, m_layout == 4},
        {m_pdf, m_destination == 4104},
        {m_jpg, m_destination == 8208},
        {m_html, m_destination == 12320},
        {m_printer, m_destination == 64},
    };
    for (const auto& [button, checked] : states)
        if (button) {
            // Has to come first, because setChecked has no effect on a button that is not
            // checkable.
            button->setCheckable(true);
            button->setChecked(checked);
        }
}

// The dialog closes only when DoExportTo succeeds; a cancelled file choice or an exception leaves
// it open.
void EX_PagerowExportDialog::OnOK()
{
    try {
        if (DoExportTo(static_cast<uint32_t>(m_layout | m_destination)))
            accept();
    } catch (const std::exception&) { }
}

void EX_PagerowExportDialog::OnCancel()
{
    reject();
}

void EX_PagerowExportDialog::OnExportToPdf()
{
    m_destination = 4104;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnExportToJpg()
{
    m_destination = 8208;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnExportToHtml()
{
    m_destination = 12320;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnExportToPrinter()
{
    m_destination = 64;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnChooseHorizontal()
{
    m_layout = 1;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnChooseVertical()
{
    m_layout = 2;
    UpdateButtonState();
}

void EX_PagerowExportDialog::OnChooseSeparatePage()
{
    m_layout = 4;
    UpdateButtonState();
}

QString EX_PagerowExportDialog::AskForFile(const QString& start)
{
    QFileDialog dialog(this, UT_LoadString(UT_String(u"Save As")).ToQString(), start);
    dialog.setObjectName(QStringLiteral("exportSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // DoExportTo asks about overwriting itself through CanUseFileNameFor, once the extension is
    // added and the real target name is known.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool EX_PagerowExportDialog::DoExportTo(uint32_t format)
{
    EX_ExporterBase* exporter = nullptr;
    UT_String extension;
    for (const ExporterFormats& entry : m_exporters) {
        if (!dynamic_cast<EX_PagerowExporter*>(entry.first))
            continue;
        // The first strip-page exporter that lists the id wins; later matches are passed over.
        for (const EX_ExporterBase::FormatInfo& info : entry.second)
            if (info.id == format && !exporter) {
                exporter = entry.first;
                extension = info.extension;
            }
    }
    if (!exporter)
        return false;
    // The printer bit 0x40 is not set in the PDF, JPEG or HTML ids, so this test alone tells the
    // one destination without a file.
    if (format & EX_PagerowExporter::kPrinter) {
        m_file = PL_FileSpec();
    } else {
        QString path = WithExtension(m_file.GetFilePath().ToQString(), extension);
        // Refusing to overwrite brings the file dialog back with the last answer. Cancelling
        // leaves before m_file or the preferences are touched.
        for (;;) {
            const QString answer = AskForFile(path);
            if (answer.isEmpty())
                return false;
            path = WithExtension(answer, extension);
            if (exporter->CanUseFileNameFor(format, UT_String(path)))
                break;
        }
        m_file = PL_FileSpec(UT_String(path));
    }
    m_exporter = exporter;
    m_format = format;
    m_settingsMode = 0;
    SetRange(0, 0);
    PR_Preferences& prefs = PR_Preferences::GetInstance();
    prefs.StoreUserPref(UT_String(u"Export"), UT_String(u"UserPath"), m_file.GetFilePath());
    prefs.StoreUserPref(UT_String(u"General"), UT_String(u"exportID"), static_cast<int32_t>(m_layout | m_destination));
    return true;
}
