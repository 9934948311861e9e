/*
 * Flattens nested sprite placements into one forward walk. The constructor and Next both finish in
 * Settle, which moves on until it stands on a placement that is not a sprite, or the walk is over.
 * Entering a sprite saves the outer range on m_stack, and the matrix and colour getters fold over
 * that same stack, so their results belong to the current position. Test End before using Current.
 */
#include "flaCharacterInfoIterator.h"

#include "flaCharacter.h"
#include "flaSprite.h"

#include <algorithm>

flaCharacterInfoIterator::flaCharacterInfoIterator(const flaFrame::IterPair& placements)
    : m_current(placements.first)
    , m_end(placements.second)
    , m_outerEnd(placements.second)
{
    Settle();
}

void flaCharacterInfoIterator::Next()
{
    if (End())
        return;
    ++m_current;
    Settle();
}

bool flaCharacterInfoIterator::Entered(const flaCharacter* sprite) const
{
    return std::any_of(
        m_stack.begin(), m_stack.end(), [sprite](const Level& l) { return l.placement->GetCharacter() == sprite; });
}

void flaCharacterInfoIterator::Settle()
{
    while (true) {
        // The count runs over the whole walk, not one call. Past the limit the stack is emptied
        // and both iterators meet, which makes End true.
        if (++m_steps > kMaxSteps) {
            m_stack.clear();
            m_current = m_end = m_outerEnd;
            return;
        }
        if (m_current == m_end) {
            if (m_stack.empty())
                return;
            m_current = m_stack.back().current;
            m_end = m_stack.back().end;
            m_stack.pop_back();
            // The saved iterator still points at the sprite's own placement; without this step the
            // sprite would be entered again.
            ++m_current;
            continue;
        }
        const flaCharacterInfo& placement = m_current->second;
        const flaCharacter* character = placement.GetCharacter();
        if (!character) {
            ++m_current;
            continue;
        }
        if (!character->IsSprite())
            return;
        const auto* sprite = static_cast<const flaSprite*>(character);
        const int count = sprite->GetFrameCount();
        if (count == 0 || int(m_stack.size()) >= flaFrame::kMaxSpriteDepth || Entered(sprite)) {
            ++m_current;
            continue;
        }
        m_stack.push_back({m_current, m_end, &placement});
        // Sprite frames wrap round: after 7 shown frames a 3-frame sprite is at index 7 % 3 = 1.
        // The test for count 0 above keeps the division valid.
        const flaFrame::IterPair inner = sprite->GetFrame(placement.GetFramesShown() % count)->CharacterBeginIter();
        m_current = inner.first;
        m_end = inner.second;
    }
}

void flaCharacterInfoIterator::GetMatrix(Holder<flaMatrix>& result) const
{
    if (m_stack.empty()) {
        result.pointer = &Current().GetMatrix();
        return;
    }
    result.pointer = nullptr;
    result.value = Current().GetMatrix();
    for (auto level = m_stack.rbegin(); level != m_stack.rend(); ++level) {
        flaMatrix product;
        product.Multiply(result.value, level->placement->GetMatrix());
        result.value = product;
    }
}

void flaCharacterInfoIterator::GetColorTransform(Holder<flaColorXForm>& result) const
{
    if (m_stack.empty()) {
        result.pointer = &Current().GetColorTransform();
        return;
    }
    result.pointer = nullptr;
    result.value.Reset();
    // Compose takes the inner transform as its argument, so this runs from the outermost sprite
    // inwards, the reverse of GetMatrix.
    for (const Level& level : m_stack)
        result.value.Compose(level.placement->GetColorTransform());
    result.value.Compose(Current().GetColorTransform());
}
