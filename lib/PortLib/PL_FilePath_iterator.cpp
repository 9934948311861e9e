/*
 * Lists one folder through a readdir stream and turns each usable entry into a full path. The
 * folder text, with its closing separator, is kept so that paths can be built and the folder
 * reopened for a copy. An open m_dir means m_current holds an entry; running out of entries closes
 * the stream, which makes the iterator equal to end().
 */
#include "PL_FilePath.h"

#include "PL_PathEncoding.h"

#include <cstring>

#include <dirent.h>

PL_FileSpec_iterator::PL_FileSpec_iterator(const PL_FileSpec& folder)
{
    if (!folder.IsValid())
        return;
    m_folderText = folder.GetFilePath();
    if (m_folderText.back() != u'/')
        m_folderText.push_back(u'/');
    Open();
    if (m_dir)
        ReadNext();
}

PL_FileSpec_iterator::PL_FileSpec_iterator(const PL_FileSpec_iterator& other)
{
    *this = other;
}

PL_FileSpec_iterator& PL_FileSpec_iterator::operator=(const PL_FileSpec_iterator& other)
{
    if (this == &other)
        return *this;
    Close();
    m_current.IFileSpec();
    m_folderText = other.m_folderText;
    if (!other.m_dir)
        return *this;
    Open();
    // A stream pointer cannot be shared, since both owners would advance and close it. The copy
    // therefore rereads other's count: at position 5, five entries are skipped and the next ++
    // reads the sixth. A folder that has shrunk below that count leaves an end iterator.
    while (m_dir && m_position < other.m_position) {
        if (!readdir(static_cast<DIR*>(m_dir)))
            Close();
        else
            ++m_position;
    }
    if (m_dir)
        m_current = other.m_current;
    return *this;
}

PL_FileSpec_iterator::~PL_FileSpec_iterator()
{
    Close();
}

PL_FileSpec_iterator& PL_FileSpec_iterator::operator++()
{
    if (m_dir)
        ReadNext();
    return *this;
}

void PL_FileSpec_iterator::Open()
{
    std::string path;
    if (!PL_PathEncoding::ToUtf8(m_folderText, path))
        return;
    m_dir = opendir(path.c_str());
    m_position = 0;
}

void PL_FileSpec_iterator::Close()
{
    if (m_dir)
        closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

void PL_FileSpec_iterator::ReadNext()
{
    UT_String name;
    for (;;) {
        const dirent* entry = readdir(static_cast<DIR*>(m_dir));
        if (!entry) {
            Close();
            m_current.IFileSpec();
            return;
        }
        // Counted before the filters, because the copying loop counts raw entries too.
        ++m_position;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // A name that is not UTF-8 cannot be named by a path text.
        if (!PL_PathEncoding::FromUtf8(entry->d_name, name))
            continue;
        UT_String path = m_folderText;
        path.append(name);
        m_current.IFileSpec(path);
        return;
    }
}
