#pragma once

// The sound players' locks have a fixed order: the player table, then a
// player's state lock, then its data lock. Declared just before taking a
// lock (and so released just after it), a Hold makes debug builds abort
// when a thread takes a lock out of that order; release builds drop it.
namespace MMX_LockOrder {

enum Rank
{
    kTable = 1,
    kState = 2,
    kData = 3
};

#ifdef NDEBUG
class Hold
{
public:
    explicit Hold(Rank) { }
};
#else
class Hold
{
public:
    explicit Hold(Rank rank);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    unsigned m_previous;
};
#endif

} // namespace MMX_LockOrder
