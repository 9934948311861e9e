#pragma once

#include <cstdint>
#include <string>

// The type tag of a descriptor class: its class name and version. Every
// descriptor class owns one static tag (`s_pObjectType`); drop receivers
// list the tags of what they accept.
class DD_DragObjectType
{
public:
    constexpr DD_DragObjectType(const char* className, int32_t classVersion)
        : m_className(className)
        , m_classVersion(classVersion)
    { }
    DD_DragObjectType(const DD_DragObjectType&) = delete;
    DD_DragObjectType& operator=(const DD_DragObjectType&) = delete;
    virtual ~DD_DragObjectType();

    virtual std::string GetClassName() const { return m_className; }
    virtual int32_t GetClassVersion() const { return m_classVersion; }

private:
    const char* m_className;
    int32_t m_classVersion;
};
