#pragma once

#include "CUI_FavoriteColor.h"
#include "GR_PenStyleObserverInterface.h"
#include "UT_String.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

// The main window's row of colour pots: exactly one is selected and its
// colour is the pen's. It follows colour changes made elsewhere, edits a
// pot's colour as an undoable step, and keeps the pots' colours in the
// project's colour-pot file.
class CUI_MainColorPickerMgr : public QObject, public GR_PenStyleObserverInterface
{
    Q_OBJECT

public:
    // The largest colour-pot file read; a longer one is refused.
    static constexpr qint64 kMaxFileSize = 64 * 1024;

    // A child of `parent`; the pots belong to the window, not to the manager.
    CUI_MainColorPickerMgr(QWidget* parent, const QList<CUI_FavoriteColor*>& pots);
    ~CUI_MainColorPickerMgr() override;

    // Starts following the pen and the pots' clicks, and selects the first
    // pot.
    virtual void FinishCreate();
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;

    // Sends the selected pot's colour to the application.
    void OnColorChanged();
    // Writes the colour-pot file; false when it could not be written whole,
    // in which case any file there before is kept.
    bool Store(const UT_String& path);
    // Reads the colour-pot file into the pots. An empty path reads nothing;
    // a file that cannot be read, is too long or is not a colour-pot file
    // changes no pot, and the user is told. True when the file was read.
    bool Load(const UT_String& path);

    // The colours a colour-pot file gives the first `potCount` pots, by
    // position: none for a place whose node is not a complete "color"
    // element. Nothing, with the reason, for text that is too long or not
    // XML.
    static std::optional<std::vector<std::optional<CM_Rgba>>> ReadColorPots(
        const QByteArray& text, qsizetype potCount, QString* why = nullptr);

    CUI_FavoriteColor* GetSelectedPot() const { return m_selected; }

public Q_SLOTS:
    void OnNewSelectedColor();
    void OnFavColorSelected(bool checked);
    void EditSelectedColor();

private:
    QList<QPointer<CUI_FavoriteColor>> m_pots;
    QPointer<CUI_FavoriteColor> m_selected;
    uint32_t m_lastColor = 0;
    bool m_observing = false;
};
