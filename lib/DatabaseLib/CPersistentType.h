#pragma once

#include "CPersistentObjBase.h"
#include "CTypeInfoRepository.h"

#include <cstdint>
#include <typeinfo>

// The registration of persistent class T. Each class defines its id and one
// static instance beside its own code, for example in CM_Palette.cpp:
//
//   template <> const uint16_t CPersistentType<CM_Palette>::s_id = DB_ClassId::CM_Palette;
//   static CPersistentType<CM_Palette> s_paletteType("CM_Palette");
//
// The instance registers the class while static objects are constructed,
// before main. Libraries are shared objects, so the linker keeps it.
template <class T> class CPersistentType final : public CPersistentTypeBase
{
public:
    static const uint16_t s_id;

    // `name` may be null: the class then has no registered name.
    explicit CPersistentType(const char* name) { CTypeInfoRepository::RegisterClassInfo(name, s_id, typeid(T), this); }
    CPersistentType(const CPersistentType&) = delete;
    CPersistentType& operator=(const CPersistentType&) = delete;

    CPersistentObjBase* CreateObject() override { return new T; }
};
