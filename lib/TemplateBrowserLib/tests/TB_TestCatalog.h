/*
 * Helpers shared by the template library's tests: a message handler that records, a current
 * project for the length of a test, path conversion and builders for catalogue nodes.
 * CurrentProject swaps the global project pointer, so its scope has to enclose the nodes that are
 * expected to register with its media manager.
 */
#pragma once

#include "AS_MediaManager.h"
#include "CAnimationSetObj.h"
#include "DD_DragDataStore.h"
#include "PL_FilePath.h"
#include "TB_CatalogRootNode.h"
#include "TB_ImageFileNode.h"
#include "TestTempDir.h"
#include "UT_MessageHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace tbtest {

// Answers every message with `answer` and keeps the texts.
class RecordingMessages : public UT_MessageHandler
{
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
        const UT_String&) override
    {
        texts.push_back(text.utf8());
        return answer;
    }
    std::vector<std::string> texts;
    int answer = 0;
};

// A project whose media manager registers the library's nodes while the
// test runs.
class CurrentProject
{
public:
    // Members are initialised in declaration order, so m_set is fully built before the old global
    // pointer is read and replaced.
    CurrentProject()
        : m_previous(CAnimationSetObj::s_pAS)
    {
        CAnimationSetObj::s_pAS = &m_set;
    }
    // The global pointer is put back before m_set is destroyed, so it never points to a dead
    // project.
    ~CurrentProject() { CAnimationSetObj::s_pAS = m_previous; }
    AS_MediaManager& Manager() { return *m_set.GetMediaManager(); }

private:
    CAnimationSetObj m_set;
    CAnimationSetObj* m_previous;
};

inline PL_FileSpec Spec(const std::filesystem::path& path)
{
    return PL_FileSpec(UT_String(path.string().c_str()));
}

// An image item holding `bytes`, added to `parent`.
inline TB_ImageFileNode* AddImage(TB_CatalogNode& parent, const char* name, const std::string& bytes = "pixels")
{
    const DD_DragDataStore data(reinterpret_cast<const unsigned char*>(bytes.data()), uint32_t(bytes.size()));
    auto* item = new TB_ImageFileNode(&parent, UT_String(name), &data, true);
    // The constructor gets the parent too, but this call is what makes the item a child.
    parent.AddChild(item);
    return item;
}

inline TB_CatalogNode* AddFolder(TB_CatalogNode& parent, const char* name)
{
    auto* folder = new TB_CatalogNode(&parent, UT_String(name), true);
    parent.AddChild(folder);
    return folder;
}

} // namespace tbtest
