#pragma once

#include "CM_Types.h"
#include "CPersistentObjBase.h"
#include "UT_String.h"

#include <vector>

// A palette entry: a solid or gradient colour (CM_Color) or a texture
// (CM_Texture), holding one value per palette type (style).
//
// The per-style operations are virtual here so that palettes, the palette
// list and colour recovery handle both kinds of entry alike.
class CM_BaseColorObj : public CPersistentObjBase
{
public:
    // Empty name, colour id -1.
    CM_BaseColorObj();
    // With `keepId` false a new unique id is drawn and `id` is ignored.
    CM_BaseColorObj(const UT_String& name, long long id, bool keepId);
    ~CM_BaseColorObj() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // 0 for a colour, 1 for a texture.
    virtual int GetKindOfColor() const = 0;
    virtual bool IsOpaque(const CM_StyleId& style) const = 0;

    virtual bool HasStyle(const CM_StyleId& style) const = 0;
    // The lowest style held; requires at least one value.
    virtual CM_StyleId GetFirstStyle() const = 0;
    virtual size_t GetStyleCount() const = 0;
    virtual std::vector<CM_StyleId> GetStyles() const = 0;
    virtual void DuplicateStyle(const CM_StyleId& from, const CM_StyleId& to) = 0;
    virtual void ChangeStyle(const CM_StyleId& from, const CM_StyleId& to) = 0;
    virtual void RemoveVersion(const CM_StyleId& style) = 0;
    virtual void RemoveValuesExcept(const CM_StyleId& style) = 0;
    virtual void RemoveValuesExcept(const std::vector<CM_StyleId>& styles) = 0;
    // Set only by records of files up to version 54: the style of the value
    // such files marked as current.
    virtual CM_StyleId GetOldCurrentStyle() const = 0;
    // Values from an entry of the same kind; false, changing nothing, for an
    // entry of the other kind. `TakeValueFrom` sets this entry's value of
    // `style` to the source's value of `sourceStyle` (a colour also takes the
    // source's colour type); `CopyAllValuesFrom` takes all of them.
    virtual bool TakeValueFrom(const CM_StyleId& style, const CM_StyleId& sourceStyle, const CM_BaseColorObj& source)
        = 0;
    virtual bool CopyAllValuesFrom(const CM_BaseColorObj& source) = 0;
    // A copy of the same kind, name and values under a new unique colour id.
    virtual CM_BaseColorObj* CopyWithNewId() const = 0;

    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const CM_ColorId_t& GetColorId() const { return m_colorId; }
    void SetColorId(const CM_ColorId_t& id) { m_colorId = id; }

protected:
    CM_BaseColorObj(const CM_BaseColorObj&) = default;
    CM_BaseColorObj& operator=(const CM_BaseColorObj&) = default;

private:
    UT_String m_name;
    CM_ColorId_t m_colorId;
};

// Whether an entry carries a given colour id.
struct CM_ColorEqual
{
    explicit CM_ColorEqual(const CM_ColorId_t& id)
        : m_id(id)
    { }
    bool operator()(const CM_BaseColorObj* colour) const { return colour && colour->GetColorId() == m_id; }

    CM_ColorId_t m_id;
};
