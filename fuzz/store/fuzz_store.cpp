// Loads arbitrary bytes as the body of a persistent object. The first byte
// picks a class of the class-id table, the second the file version; the rest
// is read once into a new object of that class (when it is registered in
// this program), then through LoadDynamic and LoadObject. Every failure must
// be a DB_Exception: anything else, or a crash, is a finding.
#include "CPersistentObjBase.h"
#include "CPersistentStore.h"
#include "CTypeInfoRepository.h"
#include "DB_BufferFile.h"
#include "DB_ClassIds.h"
#include "DB_Exception.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

template <class F> void Attempt(F action)
{
    try {
        action();
    } catch (const DB_Exception&) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint16_t id = DB_ClassId::kAll[data[0] % std::size(DB_ClassId::kAll)];
    const int32_t version = data[1];

    DB_BufferFile file;
    file.SetBuffer(const_cast<unsigned char*>(data + 2), static_cast<uint32_t>(size - 2), false);
    CPersistentStore store(file, true);
    store.SetFileVersion(version);

    CPersistentTypeBase* type = CTypeInfoRepository::FindFactory(id);
    if (type) {
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        Attempt([&] { object->Load(store); });
        store.Rewind();
        Attempt([&] { store.LoadObject(object.get()); });
    }
    store.Rewind();
    Attempt([&] { std::unique_ptr<CPersistentObjBase>(store.LoadDynamic()); });
    store.Rewind();
    Attempt([&] { std::unique_ptr<CPersistentObjBase>(store.LoadRegisteredObj()); });
    return 0;
}
