/*
 * Keeps a row of colour pots, one of them selected, in step with the current pen. A click selects
 * a pot and sends its colour to the application; in the other direction, a pen change reported by
 * the observable selects a matching pot or recolours the selected one. The last colour sent is
 * remembered so that the two directions do not chase each other. Pots are stored and loaded by
 * position, so their order in the list is part of the file format.
 */
#include "CUI_MainColorPickerMgr.h"

#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CM_Color.h"
#include "CM_PaletteList.h"
#include "CPenStyle.h"
#include "CUI_ApplicationLink.h"
#include "CUI_ColorPickerDlg.h"
#include "CUI_EditFavoriteColorCommand.h"
#include "CUI_FavoriteColor.h"
#include "GR_PenStyleObservable.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"
#include "UT_UndoRedoManager.h"

#include <QDomDocument>
#include <QDomImplementation>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcColorPots, "pellar.colorpanels")

uint32_t Packed(const CM_Rgba& colour)
{
    // Red sits in the lowest byte, the reverse of QRgb: red 255, green 128, blue 0 gives 255 + 128
    // * 256 = 33023.
    return uint32_t(colour.m_red) | uint32_t(colour.m_green) << 8 | uint32_t(colour.m_blue) << 16;
}

// A channel as written in the file: decimal, anything else 0, kept to a
// byte.
uint8_t Channel(const QString& text)
{
    bool ok = false;
    // So "300" becomes 255, while "-5" and "abc" both become 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return static_cast<uint8_t>(ok ? std::clamp(value, 0, 255) : 0);
}

void TellUnreadable(const QString& path, const QString& reason)
{
    // The path and the reason go to the log only; the user gets a general message.
    qCWarning(lcColorPots) << "colour pots not read from" << path << ":" << reason;
    UT_WarningMessage(UT_LoadString(UT_String(u"IDS_CUI_COLOR_POTS_UNREADABLE"), "CUI_Strings"));
}

} // namespace

CUI_MainColorPickerMgr::CUI_MainColorPickerMgr(QWidget* parent, const QList<CUI_FavoriteColor*>& pots)
    : QObject(parent)
{
    // Held as QPointer, since a pot may be deleted by its parent widget first. Its entry then
    // turns null but keeps its place, so the later pots keep their positions.
    for (CUI_FavoriteColor* pot : pots)
        m_pots.append(pot);
}

CUI_MainColorPickerMgr::~CUI_MainColorPickerMgr()
{
    if (m_observing)
        GR_GlobalPenStyleObservable.RemoveObserver(this);
}

// Call this once: only the observer registration is guarded, and a second run would connect the
// pots again.
void CUI_MainColorPickerMgr::FinishCreate()
{
    if (!m_observing) {
        GR_GlobalPenStyleObservable.AddObserver(this);
        m_observing = true;
    }
    for (const QPointer<CUI_FavoriteColor>& pot : m_pots) {
        if (!pot)
            continue;
        connect(pot, &QAbstractButton::clicked, this, &CUI_MainColorPickerMgr::OnFavColorSelected);
        connect(pot, &CUI_FavoriteColor::doubleclicked, this, &CUI_MainColorPickerMgr::EditSelectedColor);
    }
    if (!m_pots.isEmpty() && m_pots.front()) {
        // The first pot is clicked after the connections are made, so the click selects it and
        // sets the pen's colour. It is enabled first because click() ignores a disabled button.
        m_pots.front()->setEnabled(true);
        m_pots.front()->click();
    }
}

void CUI_MainColorPickerMgr::OnNewSelectedColor() { }

void CUI_MainColorPickerMgr::OnFavColorSelected(bool)
{
    // Depends on sender(), so this works only as a slot called by a pot's signal; a direct call
    // normally finds no pot and returns.
    auto* pot = qobject_cast<CUI_FavoriteColor*>(sender());
    if (!pot)
        return;
    if (m_selected)
        m_selected->setSelected(false);
    m_selected = pot;
    pot->setSelected(true);
    OnColorChanged();
}

void CUI_MainColorPickerMgr::OnColorChanged()
{
    if (!m_selected)
        return;
    // Stored before the application is told: if that call leads back to OnUpdatePenstyleEditor,
    // the same colour is recognised there and goes no further.
    m_lastColor = Packed(m_selected->GetColor());
    if (CUI_ApplicationLink* application = CUI_GetApplicationLink())
        application->ChangeCurrentColor(m_lastColor);
}

void CUI_MainColorPickerMgr::EditSelectedColor()
{
    if (!m_selected)
        return;
    CUI_ApplicationLink* application = CUI_GetApplicationLink();
    CUI_ColorPickerDlg picker(application ? application->GetMainWidget() : nullptr);
    const CM_Rgba current = m_selected->GetColor();
    picker.FinishCreate(qRgb(current.m_red, current.m_green, current.m_blue));
    // 1 is QDialog::Accepted. exec() runs its own event loop, during which the pot may be deleted,
    // so the pointer is tested again.
    if (picker.exec() != 1 || !m_selected)
        return;
    const QRgb chosen = picker.GetSelectedColor();
    const CM_Rgba colour(static_cast<uint8_t>(qRed(chosen)), static_cast<uint8_t>(qGreen(chosen)),
        static_cast<uint8_t>(qBlue(chosen)), 255);
    CUI_EditFavoriteColorCommand edit(m_selected.data(), colour);
    // Execute() applies the edit and returns the command that reverses it, owned here until the
    // undo manager takes it. Without an animation set the edit stands but cannot be undone, and
    // the reverse command is freed.
    std::unique_ptr<UT_Command> reverse(edit.Execute());
    CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    if (reverse && set && set->GetUndoRedoManager())
        set->GetUndoRedoManager()->AddUndo(
            std::move(reverse), UT_LoadString(UT_String(u"IDS_CUI_EDIT_COLOR"), "CUI_Strings"));
    OnColorChanged();
}

// Follows the pen to its colour in the current scene's palettes. Only a colour of kind 0 that
// really is a CM_Color goes further; for others the pots stay as they are.
void CUI_MainColorPickerMgr::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData&)
{
    const CPenStyle* pen = GR_GlobalPenStyleObservable.GetCurrentPen();
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    const CM_PaletteList* palettes = set ? set->GetCurrentPaletteList() : nullptr;
    // A pen without a colour of its own ("NoColor") leaves the pots alone.
    if (!pen || !scene || !palettes || pen->m_colorId == CM_ColorId_t(-1))
        return;
    const CM_StylizedColor found = palettes->GetColor(scene->GetId(), pen->m_colorId);
    if (!found.m_color || found.m_color->GetKindOfColor() != 0)
        return;
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return;
    const CM_Rgba value = colour->GetColor(found.m_style);
    const CM_Rgba opaque(value.m_red, value.m_green, value.m_blue, 255);
    // Already the colour last sent from here, so there is nothing to follow.
    if (Packed(opaque) == m_lastColor)
        return;
    // A pot that already has the colour is preferred, so no pot is overwritten needlessly. With
    // red and blue pots and red selected, a blue pen selects the blue pot, while a green pen turns
    // the red pot green, without an undo step.
    for (const QPointer<CUI_FavoriteColor>& pot : m_pots) {
        if (pot && pot->GetColor() == opaque) {
            pot->click();
            return;
        }
    }
    if (m_selected) {
        m_selected->InitColor(opaque);
        OnColorChanged();
    }
}

bool CUI_MainColorPickerMgr::Store(const UT_String& path)
{
    const QString name = path.ToQString();
    if (name.isEmpty())
        return false;
    QDomImplementation implementation;
    QDomDocument document(implementation.createDocumentType(QStringLiteral("colors"), QString(), QString()));
    QDomElement root = document.createElement(QStringLiteral("colorPots"));
    document.appendChild(root);
    for (const QPointer<CUI_FavoriteColor>& pot : m_pots) {
        // A deleted pot is written as black instead of being left out, so that the entries after
        // it keep their positions.
        const CM_Rgba colour = pot ? pot->GetColor() : CM_Rgba(0, 0, 0, 255);
        QDomElement element = document.createElement(QStringLiteral("color"));
        element.setAttribute(QStringLiteral("r"), int(colour.m_red));
        element.setAttribute(QStringLiteral("g"), int(colour.m_green));
        element.setAttribute(QStringLiteral("b"), int(colour.m_blue));
        root.appendChild(element);
    }
    // The old file stays in place until the new one is complete, so a failed
    // save never leaves the project without its pots.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray text = document.toByteArray(4);
    // commit() does not notice a short final flush (a full disk): flush first.
    if (file.write(text) != text.size() || !file.flush()) {
        // After cancelWriting(), commit() drops the temporary file and leaves the old one
        // untouched.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// Two levels of "nothing" are kept apart: no result at all means the text could not be read, with
// the reason in why, while an empty entry means that the pot at that position keeps its colour.
std::optional<std::vector<std::optional<CM_Rgba>>> CUI_MainColorPickerMgr::ReadColorPots(
    const QByteArray& text, qsizetype potCount, QString* why)
{
    if (text.size() > kMaxFileSize) {
        if (why)
            *why = QStringLiteral("longer than %1 bytes").arg(kMaxFileSize);
        return std::nullopt;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(text, &error, &line)) {
        if (why)
            *why = QStringLiteral("line %1: %2").arg(line).arg(error);
        return std::nullopt;
    }
    const QDomNodeList nodes = document.documentElement().childNodes();
    // Surplus entries are ignored and missing ones are not made up: 3 entries for 8 pots give 3
    // results, and 10 entries give 8.
    const qsizetype count = std::min<qsizetype>(nodes.count(), std::max<qsizetype>(potCount, 0));
    std::vector<std::optional<CM_Rgba>> colours(static_cast<size_t>(count));
    for (qsizetype index = 0; index < count; ++index) {
        const QDomElement element = nodes.at(static_cast<int>(index)).toElement();
        // A node of another kind, such as an XML comment, is skipped but still uses up its
        // position.
        if (element.isNull() || element.tagName() != QLatin1String("color"))
            continue;
        const QString red = element.attribute(QStringLiteral("r"));
        const QString green = element.attribute(QStringLiteral("g"));
        const QString blue = element.attribute(QStringLiteral("b"));
        // A missing or empty channel drops the entry, unlike one that is present but not a number,
        // which Channel reads as 0.
        if (red.isEmpty() || green.isEmpty() || blue.isEmpty())
            continue;
        colours[static_cast<size_t>(index)] = CM_Rgba(Channel(red), Channel(green), Channel(blue), 255);
    }
    return colours;
}

bool CUI_MainColorPickerMgr::Load(const UT_String& path)
{
    const QString name = path.ToQString();
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        TellUnreadable(name, file.errorString());
        return false;
    }
    QString why;
    // Reads one byte past the limit: enough for ReadColorPots to see that the file is too long,
    // without taking all of a huge file into memory.
    const auto colours = ReadColorPots(file.read(kMaxFileSize + 1), m_pots.size(), &why);
    if (!colours) {
        TellUnreadable(name, why);
        return false;
    }
    for (size_t index = 0; index < colours->size(); ++index) {
        // In range, because ReadColorPots returns no more entries than there are pots.
        CUI_FavoriteColor* pot = m_pots.at(static_cast<qsizetype>(index));
        if (pot && (*colours)[index])
            pot->InitColor(*(*colours)[index]);
    }
    // The selected pot may have a new colour now, so the pen is given it.
    OnColorChanged();
    return true;
}
