#pragma once

#include <cstddef>
#include <string>

#include "UT_String.h"

struct zip;

// Reads single files out of a project archive without unpacking it: what a
// project list needs to show a project (its added-file list and thumbnail).
// A damaged or unreadable archive opens as nothing; every read is bounded.
// Nothing throws.
class UT_ZipEntryReader
{
public:
    explicit UT_ZipEntryReader(const UT_String& archive);
    ~UT_ZipEntryReader();
    UT_ZipEntryReader(const UT_ZipEntryReader&) = delete;
    UT_ZipEntryReader& operator=(const UT_ZipEntryReader&) = delete;

    bool IsOpen() const { return m_archive != nullptr; }
    // The entry `name` (exact, "/" separators) is a plain, unencrypted file
    // of at most `maxBytes` bytes.
    bool Has(const std::string& name, std::size_t maxBytes) const;
    // The whole entry into `bytes`; false, with `bytes` empty, when it is
    // missing, larger than `maxBytes` or cannot be read to its announced end.
    bool Read(const std::string& name, std::size_t maxBytes, std::string& bytes) const;

private:
    bool Locate(const std::string& name, std::size_t maxBytes, unsigned long long& index, std::size_t& size) const;

    struct zip* m_archive = nullptr;
};
