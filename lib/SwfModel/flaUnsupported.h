/*
 * Collects kinds of content rather than occurrences, so the count tells how many different kinds
 * were met, not how often.
 */
#pragma once

#include <cstdint>
#include <vector>

// The kinds of SWF content a movie was found to hold that the program cannot
// bring into a scene, each noted once, in the order first met.
class flaUnsupported
{
public:
    // The numbers are written out, so a new kind belongs at the end with the next free one;
    // changing an existing number changes its meaning wherever it is kept as an integer.
    enum UnsupportedElement : int32_t
    {
        eText = 0,
        eMorphShape = 1,
        eAction = 2,
        eButton = 3,
        eMask = 4,
        eLossless = 5,
        eTag40 = 6,
        eFrameLabel = 7,
        eFreeCharacter = 8,
        eExportAssets = 9,
        eImportAssets = 10,
        eEnableDebugger = 11,
        eDoInitAction = 12,
        eDefineVideoStream = 13,
        eVideoFrame = 14,
        eEnableDebugger2 = 15,
        eScriptLimits = 16,
        eSetTabIndex = 17,
        eFileAttributes = 18,
        ePlaceObject3 = 19,
        eImportAssets2 = 20,
        eDefineFontAlignZones = 21,
        eCSMTextSettings = 22,
        eDefineFont3 = 23,
        eMetadata = 24,
        eDefineScalingGrid = 25,
        eDefineShape4 = 26,
        eDefineMorphShape2 = 27,
        eClipActions = 28,
    };
    using const_iterator = std::vector<UnsupportedElement>::const_iterator;

    void AddUnsupportedElement(const UnsupportedElement& element);
    bool UnsupportedElementAlreadyInserted(const UnsupportedElement& element) const;

    int GetUnsupportedElementCount() const { return int(m_elements.size()); }
    // Adding an element may reallocate the vector, so iterators from here must not be kept across
    // AddUnsupportedElement.
    const_iterator GetUnsupportedElementBegin() const { return m_elements.begin(); }
    const_iterator GetUnsupportedElementEnd() const { return m_elements.end(); }

private:
    // Holds 29 entries at most, one for each enumerator.
    std::vector<UnsupportedElement> m_elements;
};
