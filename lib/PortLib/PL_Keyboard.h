#pragma once

#include <cstdint>

// The modifier keys and mouse buttons of an event, or of the live keyboard,
// as one small set of bits, and what each combination means to the tools.
// On this platform Ctrl is the command key and Super (Meta) the control key.
class PL_Keyboard
{
public:
    class Flags
    {
    public:
        enum Bits : int32_t
        {
            kShift = 1,
            kControl = 2,
            kAlternate = 4,
            kCommand = 8,
            kRightButton = 16,
            kMiddleButton = 32,
            kLeftButton = 64,
        };

        // From the toolkit's combined modifier and button state of an event.
        explicit Flags(int state);
        // False gives no bits; true reads the modifiers held right now (no
        // button bits).
        explicit Flags(bool readNow);

        int32_t GetBits() const { return m_bits; }
        bool operator!=(const Flags& other) const { return m_bits != other.m_bits; }
        bool operator==(const Flags& other) const { return m_bits == other.m_bits; }

        bool IsShiftPressed() const { return Has(kShift); }
        bool IsControlPressed() const { return Has(kControl); }
        bool IsAlternatePressed() const { return Has(kAlternate); }
        bool IsCommandPressed() const { return Has(kCommand); }
        bool IsDragDropSpecialKeyPressed() const { return false; }

        bool IsLassoKeyPressed() const { return Has(kCommand); }
        bool IsDiscontinuousSelection() const { return Has(kCommand); }
        bool IsRenameExposureKeyPressed() const { return Has(kCommand); }
        bool ContourEditorBreakHandle() const { return Has(kCommand); }
        bool PerspectiveMirrorPoint() const { return Has(kCommand); }
        bool DragLoopMode() const { return Has(kCommand); }
        bool ContourEditorAddControlPoint() const { return Has(kAlternate); }
        bool IsDragCopyDuringSelectOverrideKeyPressed() const { return Has(kAlternate); }
        bool IsDragCopyKeyPressed() const { return Has(kAlternate) && !Has(kCommand); }
        bool IsDragLinkKeyPressed() const { return Has(kAlternate) && Has(kCommand); }

        // The temporary tool switches; space is PL_Keyboard::IsSpacePressed().
        bool IsSelectOverrideKeyPressed(bool space) const;
        bool IsPaintOverrideKeyPressed(bool space) const;
        bool IsPickerOverrideKeyPressed(bool space) const;
        bool IsZoomOverrideKeyPressed(bool space) const;
        bool IsRotateOverrideKeyPressed(bool space) const;
        bool IsMoveOverrideKeyPressed(bool space) const;

    private:
        bool Has(int32_t bit) const { return (m_bits & bit) != 0; }

        int32_t m_bits = 0;
    };

    // The toolkit key code of a key event.
    class Key
    {
    public:
        explicit Key(int code)
            : m_code(code)
        { }

        int GetCode() const { return m_code; }
        bool modifierKey() const;
        bool leftArrowKey() const;
        bool upArrowKey() const;
        bool rightArrowKey() const;
        bool downArrowKey() const;
        bool escapeKey() const;
        bool deleteKey() const;

    private:
        int m_code;
    };

    // Whether the space bar is down now, whatever the focus. The toolkit has
    // no live key map, so an application event filter follows the space
    // key's presses and releases from the first call on (and forgets it when
    // the application loses focus); without a GUI application it is false.
    static bool IsSpacePressed();
};
