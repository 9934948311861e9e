/*
 * Keeps three lookup tables behind CTypeInfoRepository: id to factory, type name to id, and
 * registered name to id. Storing goes from an object's run-time type to its id and writes that to
 * the stream; loading reads the id back and finds the factory, or compares it with the type of an
 * existing object. Registration must come before either path, since a class not yet entered is
 * reported as unknown.
 */
#include "CTypeInfoRepository.h"

#include "CPersistentObjBase.h"
#include "CPersistentStore.h"

#include <map>
#include <string>
#include <string_view>

namespace {

// Created on first use, so registration works whatever order the static
// objects of the libraries are constructed in.
std::map<uint16_t, CPersistentTypeBase*>& IdTable()
{
    static std::map<uint16_t, CPersistentTypeBase*> s_table;
    return s_table;
}

// Keyed by the type-information name: type_info objects of one class may
// differ between shared objects, their names do not.
std::map<std::string_view, uint16_t>& TypeTable()
{
    static std::map<std::string_view, uint16_t> s_table;
    return s_table;
}

std::map<std::string, uint16_t>& NameTable()
{
    static std::map<std::string, uint16_t> s_table;
    return s_table;
}

uint16_t ReadClassId(CPersistentStore& store)
{
    uint16_t id = 0;
    store >> id;
    return id;
}

} // namespace

void CTypeInfoRepository::RegisterClassInfo(
    const char* name, uint16_t id, const std::type_info& type, CPersistentTypeBase* factory)
{
    // The three inserts are independent. If classes A and B both register id 5, FindFactory(5)
    // returns A's factory while B's type still maps to 5, so ids must be unique.
    IdTable().emplace(id, factory);
    TypeTable().emplace(std::string_view(type.name()), id);
    if (name)
        NameTable().emplace(std::string(name), id);
}

CPersistentTypeBase* CTypeInfoRepository::GetPersistentType(CPersistentStore& store)
{
    return FindFactory(ReadClassId(store));
}

bool CTypeInfoRepository::MarkInstance(CPersistentStore& store, const CPersistentObjBase* object)
{
    uint16_t id = 0;
    // typeid on a dereferenced null pointer of a polymorphic type throws std::bad_typeid, so
    // object must not be null.
    if (!FindClassId(typeid(*object), id))
        return false;
    store << id;
    return true;
}

bool CTypeInfoRepository::VerifyInstance(CPersistentStore& store, CPersistentObjBase* object)
{
    // The two id bytes are consumed even when the result is false.
    const uint16_t read = ReadClassId(store);
    uint16_t id = 0;
    return FindClassId(typeid(*object), id) && id == read;
}

CPersistentTypeBase* CTypeInfoRepository::FindFactory(uint16_t id)
{
    const auto& table = IdTable();
    const auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

bool CTypeInfoRepository::FindClassId(const std::type_info& type, uint16_t& id)
{
    const auto& table = TypeTable();
    const auto it = table.find(std::string_view(type.name()));
    if (it == table.end())
        return false;
    id = it->second;
    return true;
}

bool CTypeInfoRepository::FindClassIdByName(const char* name, uint16_t& id)
{
    // Checked first because building a std::string from null is undefined.
    if (!name)
        return false;
    const auto& table = NameTable();
    const auto it = table.find(std::string(name));
    if (it == table.end())
        return false;
    id = it->second;
    return true;
}
