#pragma once

#include "DD_DropMode.h"

#include <memory>
#include <vector>

class DD_Component;
class DD_DragMessage;
class DD_DragObject;
class DD_DragObjectDescriptor;
class DD_DragObjectType;
class DD_DropReceiver;

// The platform side of a drop target.
class DD_NativeDropReceiver
{
public:
    explicit DD_NativeDropReceiver(DD_DropReceiver& owner)
        : m_owner(owner)
    { }
    DD_NativeDropReceiver(const DD_NativeDropReceiver&) = delete;
    DD_NativeDropReceiver& operator=(const DD_NativeDropReceiver&) = delete;
    virtual ~DD_NativeDropReceiver() = default;

    virtual void ConnectTo(const DD_Component& component) = 0;

protected:
    DD_DropReceiver& m_owner;
};

// The base of every drop target: the kinds of drag it accepts, and the
// answers to a drag entering, moving over, leaving and dropping.
class DD_DropReceiver
{
public:
    DD_DropReceiver();
    DD_DropReceiver(const DD_DropReceiver&) = delete;
    DD_DropReceiver& operator=(const DD_DropReceiver&) = delete;
    virtual ~DD_DropReceiver();

    // A copy-and-move mode here.
    virtual DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor);
    virtual DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor);
    virtual void DragLeave() { }
    // False here.
    virtual bool DropObject(const DD_DropMode& mode, DD_DragObject& drag);
    // 0 refuses the drag, 1 when every part of it is of a supported type
    // exactly, 2 when some part is only compatible with one or with none.
    virtual int CanRenderWith(const DD_DragObjectDescriptor& descriptor) const;

    // Keeps the tag's address; duplicates are kept.
    void AddSupportedObject(const DD_DragObjectType& type);
    void ConnectTo(const DD_Component& component);

private:
    std::vector<const DD_DragObjectType*> m_supportedTypes;
    std::unique_ptr<DD_NativeDropReceiver> m_native;
};
