#pragma once

#include "CPersistentObjBase.h"
#include "DB_SaveLogFileOps.h"
#include "PL_FilePath.h"
#include "UT_String.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Stand-ins, with their owners' final names and class ids, for the classes
// of higher libraries that the storage facade stores.

// A vector drawing (class id 202): some numbers; when `m_failAfter` is not
// negative, storing throws a DB_Exception after that many numbers.
class GR_VectorDrawingObj : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<int32_t> m_values;
    int m_failAfter = -1;
};

// The root of a template catalogue (class id 100): a name.
class TB_CatalogRootNode : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    UT_String m_name;
    bool m_fail = false;
};

namespace dbtest {

// What the facade needs of an animation set.
class TestAnimationSet : public CPersistentObjBase
{
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    UT_String Get_AnimationSet_Name() const { return m_name; }
    void SetRootDirectory(const PL_FileSpec& folder) { m_root = folder; }

    UT_String m_name = u"Set";
    UT_String m_text;
    bool m_fail = false;
    PL_FileSpec m_root;
    // The facade's project root as the last store or load saw it.
    mutable PL_FileSpec m_rootSeen;
};

// File operations of which the k-th change (rename, move or copy) fails
// with EIO; 0 never fails. Counts and logs every change and sync asked for.
class FailingFileOps : public DB_SaveLogFileOps
{
public:
    int Rename(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Step("rename", from, to) ? EIO : DB_SaveLogFileOps::Rename(from, to);
    }
    int Move(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Step("move", from, to) ? EIO : DB_SaveLogFileOps::Move(from, to);
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Step("copy", from, to) ? EIO : DB_SaveLogFileOps::Copy(from, to);
    }

    int Sync(const PL_FileSpec& item) override
    {
        m_log.push_back("sync " + item.GetName(true).utf8());
        return DB_SaveLogFileOps::Sync(item);
    }

    int m_failAt = 0;
    // A second fault, for failures of the roll-back itself.
    int m_alsoFailAt = 0;
    int m_steps = 0;
    // "sync <name>" and "<change> <from> <to>" in the order asked, by
    // last path component.
    std::vector<std::string> m_log;

private:
    bool Step(const char* change, const PL_FileSpec& from, const PL_FileSpec& to)
    {
        ++m_steps;
        m_log.push_back(std::string(change) + " " + from.GetName(true).utf8() + " " + to.GetName(true).utf8());
        return m_steps == m_failAt || m_steps == m_alsoFailAt;
    }
};

// Installs file operations for its lifetime.
class FileOpsScope
{
public:
    explicit FileOpsScope(DB_SaveLogFileOps* ops)
        : m_previous(DB_SaveLogFileOps::Install(ops))
    { }
    ~FileOpsScope() { DB_SaveLogFileOps::Install(m_previous); }

private:
    DB_SaveLogFileOps* m_previous;
};

// Every item below `root` by relative path: a file's bytes, "<dir>" for a folder.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
PL_FileSpec Spec(const std::filesystem::path& path);

} // namespace dbtest
