#pragma once

#include <cstdint>
#include <typeinfo>

class CPersistentObjBase;
class CPersistentStore;
class CPersistentTypeBase;

// The class registry: class id to factory, run-time type to class id, and
// registered name to class id. The tables are filled while static objects
// are constructed and only read afterwards.
class CTypeInfoRepository
{
public:
    // A key already present keeps its first entry; a duplicate is silent.
    static void RegisterClassInfo(
        const char* name, uint16_t id, const std::type_info& type, CPersistentTypeBase* factory);

    // Reads a 16-bit class id; its factory, or null when no class has it.
    static CPersistentTypeBase* GetPersistentType(CPersistentStore& store);
    // Writes the id of the object's most derived class; false (nothing
    // written) when that class is not registered.
    static bool MarkInstance(CPersistentStore& store, const CPersistentObjBase* object);
    // Reads a 16-bit class id: whether it is the id of the object's class.
    static bool VerifyInstance(CPersistentStore& store, CPersistentObjBase* object);

    // Look-ups without a stream.
    static CPersistentTypeBase* FindFactory(uint16_t id);
    static bool FindClassId(const std::type_info& type, uint16_t& id);
    static bool FindClassIdByName(const char* name, uint16_t& id);
};
