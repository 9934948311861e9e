#pragma once

#include "CPenStyle.h"
#include "GR_PenStyleObserverInterface.h"

class GR_PenStyleObservable;

// Remembers which preset the brush and the eraser use and switches the
// current pen between them, following the pen notices of an observable (the
// process-wide one unless told otherwise).
class GR_PenStyleManager : public GR_PenStyleObserverInterface
{
public:
    explicit GR_PenStyleManager(GR_PenStyleObservable& observable);
    GR_PenStyleManager(const GR_PenStyleManager&) = delete;
    GR_PenStyleManager& operator=(const GR_PenStyleManager&) = delete;
    ~GR_PenStyleManager() override;

    // Registers with the observable (once), resets both presets to the
    // default brush, makes the brush current and tells the other observers.
    void InitPenStyles();
    void switchToBrushStyle();
    void switchToEraserStyle();
    // Whether `pen` is the brush (eraser) preset, by exact name.
    bool isBrushPenStyle(const CPenStyle& pen) const;
    bool isEraserPenStyle(const CPenStyle& pen) const;
    // A deleted brush preset is replaced by the eraser preset, and the other
    // way round.
    void styleWasDelete(const CPenStyle& pen);
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;

    const CPenStyle& GetBrushStyle() const { return m_brushStyle; }
    const CPenStyle& GetEraserStyle() const { return m_eraserStyle; }
    // The second preset (the eraser's) takes the values of `pen`; the
    // current pen and the observers are left alone.
    void SetEraserStyle(const CPenStyle& pen) { m_eraserStyle = pen; }
    // A copy of the preset of the current mode.
    const CPenStyle& GetCurrentStyle() const { return m_currentStyle; }
    bool IsBrushMode() const { return m_brushMode; }

private:
    void MakeCurrent(CPenStyle& preset, int32_t kind, bool applyToSelection);

    GR_PenStyleObservable& m_observable;
    CPenStyle m_brushStyle;
    CPenStyle m_eraserStyle;
    CPenStyle m_currentStyle;
    bool m_currentIsBrush = false;
    bool m_currentIsEraser = false;
    bool m_brushMode = false;
    bool m_registered = false;
};

// The type of the one process-wide manager, on the process-wide observable.
// Calling it gives the manager itself, for callers that reach it through a
// function.
class GR_ProcessPenStyleManager final : public GR_PenStyleManager
{
public:
    GR_ProcessPenStyleManager();
    GR_PenStyleManager& operator()() { return *this; }
};

// The one process-wide pen-style manager: built before any ordinary static
// object (after the process-wide observable) and destroyed after all of
// them (before the observable).
extern GR_ProcessPenStyleManager GR_GlobalPenStyleManager;
