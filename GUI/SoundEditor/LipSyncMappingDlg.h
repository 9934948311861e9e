#pragma once

#include "UI_DialogController.h"
#include "UT_String.h"

#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

// Asks how a sound's mouth shapes become drawings: the element that
// receives them and, for each shape A to G and X, the name of the drawing
// to expose. The caller runs Exec and reads its two results on 1; they are
// untouched otherwise.
class LipSyncMappingDlg : public UI_DialogController
{
public:
    static constexpr int kMouthCount = 8;
    static constexpr int kMaxDrawingNameLength = 20;

    // `destinationIndex` receives the chosen element's index in
    // `destinations` (all ones when there was none to choose), `mouthNames`
    // the eight drawing names in the order A, B, C, D, E, F, G, X.
    LipSyncMappingDlg(const UT_String& soundName, const std::vector<UT_String>& destinations,
        uint32_t& destinationIndex, std::vector<UT_String>& mouthNames, QWidget* parent);

    // Whether a drawing can be named so: empty (the frames of that shape
    // are left without a drawing), or up to 20 characters without white
    // space at either end and without . * / \ < > : ? " |.
    static bool IsValidDrawingName(const QString& name);

protected:
    // Refuses, with a warning and the field selected, a name no drawing can
    // take.
    void Accept() override;

private:
    std::vector<UT_String> const& m_destinations;
    uint32_t& m_destinationIndex;
    std::vector<UT_String>& m_mouthNames;
    QLabel* m_soundPixmapLabel = nullptr;
    QLineEdit* m_soundEdit = nullptr;
    QLabel* m_destinationPixmapLabel = nullptr;
    QComboBox* m_destinationComboBox = nullptr;
    std::array<QLabel*, kMouthCount> m_mouthPixmapLabels {};
    std::array<QLineEdit*, kMouthCount> m_mouthEdits {};
};
