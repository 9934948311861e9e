/*
 * Gives drop targets their default answers and decides whether a drag suits them. CanRenderWith
 * walks the descriptor and its nested parts, counting those that match a supported type exactly,
 * those merely compatible and the total. The base offers copy and move but rejects the drop
 * itself, so a target that wants the data must override DropObject.
 */
#include "DD_DropReceiver.h"

#include "DD_DragObjectDescriptor.h"
#include "DD_DragObjectDescriptorList.h"
#include "DD_QtDropReceiver.h"

namespace {

struct RenderCounts
{
    int exact = 0;
    int compatible = 0;
    int total = 0;
};

void Visit(
    const DD_DragObjectDescriptor& descriptor, const std::vector<const DD_DragObjectType*>& types, RenderCounts& counts)
{
    // A plain descriptor or plain list adds nothing to the total; a list of a more specific kind
    // is counted besides its parts.
    if (!descriptor.IsKindOf(DD_DragObjectDescriptor::s_ObjectType())
        && !descriptor.IsKindOf(*DD_DragObjectDescriptorList::s_pObjectType)) {
        bool exact = false;
        bool compatible = false;
        for (const DD_DragObjectType* type : types) {
            exact = exact || descriptor.IsKindOf(*type);
            compatible = compatible || descriptor.IsCompatibleWith(*type);
        }
        ++counts.total;
        if (exact)
            ++counts.exact;
        else if (compatible)
            ++counts.compatible;
    }
    if (!descriptor.IsCompatibleWith(*DD_DragObjectDescriptorList::s_pObjectType))
        return;
    const auto* list = dynamic_cast<const DD_DragObjectDescriptorList*>(&descriptor);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->CountObjectDescriptor(); ++i) {
        if (const DD_DragObjectDescriptor* part = list->GetObjectDescriptor(i))
            Visit(*part, types, counts);
    }
}

DD_DropMode CopyOrMove()
{
    DD_DropMode mode;
    mode.m_copy = true;
    mode.m_move = true;
    return mode;
}

} // namespace

// This object is still being constructed here, so the native receiver may only store the
// reference, which is what it does.
DD_DropReceiver::DD_DropReceiver()
    : m_native(std::make_unique<DD_QtDropReceiver>(*this))
{ }

DD_DropReceiver::~DD_DropReceiver() = default;

DD_DropMode DD_DropReceiver::DragEnter(const DD_DragMessage&, const DD_DragObjectDescriptor&)
{
    return CopyOrMove();
}

DD_DropMode DD_DropReceiver::DragOver(const DD_DragMessage&, const DD_DragObjectDescriptor&)
{
    return CopyOrMove();
}

bool DD_DropReceiver::DropObject(const DD_DropMode&, DD_DragObject&)
{
    return false;
}

int DD_DropReceiver::CanRenderWith(const DD_DragObjectDescriptor& descriptor) const
{
    RenderCounts counts;
    Visit(descriptor, m_supportedTypes, counts);
    if (counts.exact == 0 && counts.compatible == 0)
        return 0;
    // Two exact parts out of three give 2, even if the third matches nothing; three out of three
    // give 1.
    return counts.exact == counts.total ? 1 : 2;
}

void DD_DropReceiver::AddSupportedObject(const DD_DragObjectType& type)
{
    // Only the address is stored, so the tag must outlive this receiver.
    m_supportedTypes.push_back(&type);
}

void DD_DropReceiver::ConnectTo(const DD_Component& component)
{
    m_native->ConnectTo(component);
}
