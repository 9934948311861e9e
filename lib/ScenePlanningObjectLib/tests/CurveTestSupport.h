#pragma once

#include "C3DFunctionBox.h"
#include "CFunctionBase.h"
#include "CFunctionBox.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"

#include <functional>
#include <memory>
#include <vector>

namespace spo_test {

// A box lent a curve that lives elsewhere (on the test's stack): it gives
// the curve back instead of deleting it.
struct BorrowedBox : CFunctionBox
{
    using CFunctionBox::CFunctionBox;
    ~BorrowedBox() { ReleaseFunction(); }
};

struct Borrowed3DBox : C3DFunctionBox
{
    using C3DFunctionBox::C3DFunctionBox;
    ~Borrowed3DBox() { ReleaseFunction(); }
};

// Writes with `write` into a memory file, then reads it back with `read`
// from a store claiming `version`.
inline void RoundTrip(const std::function<void(CPersistentStore&)>& write,
    const std::function<void(CPersistentStore&)>& read, int32_t version = CPersistentStore::kCurrentVersion)
{
    DB_MemFile file;
    {
        CPersistentStore out(file, true);
        write(out);
    }
    file.Reset();
    CPersistentStore in(file, true);
    in.SetFileVersion(version);
    read(in);
}

} // namespace spo_test
