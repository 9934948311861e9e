#include "UT_ComplexCommand.h"

UT_ComplexCommand::~UT_ComplexCommand()
{
    // Children go first to last; the vector alone would not promise an order.
    for (auto& child : m_children)
        child.reset();
}

void UT_ComplexCommand::AddCommand(UT_Command* command)
{
    if (command == nullptr)
        return;
    std::unique_ptr<UT_Command> owned(command);
    m_children.push_back(std::move(owned));
}

UT_Command* UT_ComplexCommand::Execute()
{
    auto reverses = std::make_unique<UT_ComplexCommand>();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        (*it)->RestoreContext();
        reverses->AddCommand((*it)->Execute());
    }
    return reverses.release();
}

uint32_t UT_ComplexCommand::GetSize()
{
    // Saturates rather than wraps: a wrapped weight would let a huge group
    // pass as a light one and escape the history's weight bound.
    uint64_t sum = 0;
    for (auto& child : m_children)
        sum += child->GetSize();
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

void UT_ComplexCommand::RestoreContext() { }
