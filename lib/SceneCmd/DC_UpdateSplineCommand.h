#pragma once

#include "AS_DopeSheetId.h"
#include "C3DPoint.h"
#include "DopeSheetLevelId.h"
#include "UT_Command.h"
#include "UT_String.h"

#include <cstdint>
#include <memory>

class AS_PegLevelBase;
class C3DFunction;
class CAnimationSetObj;
class CFunctionBase;

// Sets one key of a peg's rotation, pivot or scale curves at a frame,
// creating it first when there is none, or removes that key. Its reverse
// puts back copies of the curves it addressed, taken before the change:
// a key created and removed again would leave its neighbours' handles as
// the creation had moved them.
class DC_UpdateSplineCommand : public UT_Command
{
public:
    enum enSplineDataType : int32_t
    {
        kRotation = 0,
        kPivot = 1,
        kScale = 2,
        kScaleEW = 3,
        kScaleNS = 4
    };

    struct unSplineData_t
    {
        // The key of the rotation or pivot curve; -1: the key at the frame.
        int16_t m_key = -1;
        // Scene frame of the key when the key index is -1.
        int32_t m_frame = 0;
        // With key -1: remove the key at the frame instead of setting it.
        bool m_remove = false;
        double m_value = 0.0;
        C3DPoint m_point;
        int16_t m_keyNS = -1;
        int16_t m_keyEW = -1;
        bool m_removeNS = false;
        bool m_removeEW = false;
        double m_valueNS = 0.0;
        double m_valueEW = 0.0;
    };

    DC_UpdateSplineCommand(CAnimationSetObj* set, DopeSheetLevelId levelId, enSplineDataType kind,
        const unSplineData_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdateSplineCommand() override;
    DC_UpdateSplineCommand(const DC_UpdateSplineCommand&) = delete;
    DC_UpdateSplineCommand& operator=(const DC_UpdateSplineCommand&) = delete;

    // Null, changing nothing, without the peg or the curves the kind
    // addresses, with a key index the curve lacks or a value out of bounds.
    UT_Command* Execute() override;
    void RestoreContext() override;
    UT_String GetLabel() const;

    const unSplineData_t& GetData() const { return m_data; }

private:
    bool DataFits(AS_PegLevelBase& peg) const;
    // The reverse: copies of the addressed curves as they stand; running
    // it installs them and returns this command's data as its reverse.
    DC_UpdateSplineCommand* MakeRestore(AS_PegLevelBase& peg) const;
    UT_Command* Restore(AS_PegLevelBase& peg);

    struct Curves
    {
        std::unique_ptr<CFunctionBase> m_rotation;
        std::unique_ptr<CFunctionBase> m_scaleNS;
        std::unique_ptr<CFunctionBase> m_scaleEW;
        std::unique_ptr<C3DFunction> m_pivot;
    };
    bool m_restore = false;
    std::unique_ptr<Curves> m_curves;

    CAnimationSetObj* m_animationSet;
    DopeSheetLevelId m_levelId;
    enSplineDataType m_kind;
    unSplineData_t m_data;
    AS_DopeSheetId m_sceneId;
};
