#include "TB_TemplateNode.h"

#include <algorithm>

char* TB_TemplateNode::CloneFileBuffer() const
{
    if (m_bytes.empty())
        return nullptr;
    char* copy = new char[m_bytes.size()];
    std::copy(m_bytes.begin(), m_bytes.end(), copy);
    return copy;
}

void TB_TemplateNode::SetFileBuffer(std::vector<char> bytes)
{
    m_bytes = std::move(bytes);
    m_versionId = UT_Id();
}
