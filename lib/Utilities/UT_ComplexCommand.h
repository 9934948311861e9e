#pragma once

#include "UT_Command.h"

#include <memory>
#include <vector>

// An ordered group of commands that undoes and redoes as one step.
class UT_ComplexCommand : public UT_Command
{
public:
    UT_ComplexCommand() = default;
    UT_ComplexCommand(const UT_ComplexCommand&) = delete;
    UT_ComplexCommand& operator=(const UT_ComplexCommand&) = delete;
    ~UT_ComplexCommand() override;

    // Appends a command and takes ownership of it; null is ignored.
    void AddCommand(UT_Command* command);
    bool IsEmpty() const { return m_children.empty(); }
    size_t GetCommandCount() const { return m_children.size(); }
    // The child at `i`, which stays the group's.
    const UT_Command* GetCommand(size_t i) const { return m_children[i].get(); }

    // Runs the children from the last to the first, each after restoring its
    // own context, and returns the group of their reverses. Never null: a group
    // whose children give no reverses returns an empty group.
    UT_Command* Execute() override;
    // The sum of the children's weights.
    uint32_t GetSize() override;
    // Each child restores its own context while the group executes.
    void RestoreContext() override;

private:
    std::vector<std::unique_ptr<UT_Command>> m_children;
};
