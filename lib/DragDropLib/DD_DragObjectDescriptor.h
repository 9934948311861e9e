#pragma once

#include "CPersistentObjBase.h"
#include "DD_DragObjectType.h"

#include <cstdint>
#include <string>

// Declares the type tag of a descriptor class derived from `Base`, and the
// class-name queries that answer with it. Its definition goes beside the
// class's code: DD_DEFINE_DESCRIPTOR_TYPE(Class).
#define DD_DECLARE_DESCRIPTOR_TYPE(Base)                                                                               \
public:                                                                                                                \
    static const DD_DragObjectType* const s_pObjectType;                                                               \
    std::string GetClassName() const override                                                                          \
    {                                                                                                                  \
        return s_pObjectType->GetClassName();                                                                          \
    }                                                                                                                  \
    int32_t GetClassVersion() const override                                                                           \
    {                                                                                                                  \
        return s_pObjectType->GetClassVersion();                                                                       \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    bool IsClassOrBase(const std::string& name) const override                                                         \
    {                                                                                                                  \
        return name == s_pObjectType->GetClassName() || Base::IsClassOrBase(name);                                     \
    }                                                                                                                  \
                                                                                                                       \
public:

#define DD_DEFINE_DESCRIPTOR_TYPE(Class)                                                                               \
    static constinit const DD_DragObjectType s_##Class##Type(#Class, 0);                                               \
    const DD_DragObjectType* const Class::s_pObjectType = &s_##Class##Type

// What a drag carries, told without reading its data: drop targets look
// only at the descriptor while the pointer moves over them. The base keeps
// nothing and stores nothing but its class id.
class DD_DragObjectDescriptor : public CPersistentObjBase
{
public:
    static const DD_DragObjectType* const s_pObjectType;
    // The base's tag.
    static const DD_DragObjectType& s_ObjectType() { return *s_pObjectType; }

    void Load(CPersistentStore&) override { }
    void Store(CPersistentStore&) const override { }

    virtual std::string GetClassName() const { return s_pObjectType->GetClassName(); }
    virtual int32_t GetClassVersion() const { return s_pObjectType->GetClassVersion(); }
    // True when the tag names this class or one of its bases; versions are
    // not compared.
    virtual bool IsCompatibleWith(const DD_DragObjectType& type) const { return IsClassOrBase(type.GetClassName()); }
    virtual bool IsCompatibleWith(const DD_DragObjectDescriptor& other) const
    {
        return IsClassOrBase(other.GetClassName());
    }
    // True when the tag names exactly this class.
    virtual bool IsKindOf(const DD_DragObjectType& type) const { return type.GetClassName() == GetClassName(); }
    virtual bool IsKindOf(const DD_DragObjectDescriptor& other) const { return other.GetClassName() == GetClassName(); }
    // The same fixed text for every descriptor.
    virtual std::string GetName() const { return "Toto"; }

protected:
    virtual bool IsClassOrBase(const std::string& name) const { return name == s_pObjectType->GetClassName(); }
};
