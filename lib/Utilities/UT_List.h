#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

// An intrusive doubly linked ring closed by a sentinel node, with a count.
// T is a pointer to the element type, and every element derives
// UT_List<T>::Node. The list does not own its elements: whoever owns them
// deletes them. An element is in at most one list; deleting a linked element
// unlinks it and keeps its list's count right, and destroying the list
// unlinks whatever is still in it.
template <class T> class UT_List
{
    static_assert(std::is_pointer_v<T>, "UT_List holds pointers to elements that derive UT_List<T>::Node");
    using Element = std::remove_pointer_t<T>;

public:
    class Node
    {
    public:
        // A fresh node links to itself.
        Node() noexcept = default;
        // A copy of an element is a new element in no list.
        Node(const Node&) noexcept { }
        Node& operator=(const Node&) noexcept { return *this; }
        virtual ~Node()
        {
            if (m_list)
                m_list->remove(*this);
        }

        bool IsLinked() const noexcept { return m_next != this; }
        // The neighbours in the ring; at either end of a list the neighbour
        // is the list's sentinel (compare with the list's end()).
        Node* GetPrevious() const noexcept { return m_prev; }
        Node* GetNext() const noexcept { return m_next; }

    private:
        friend class UT_List;

        Node* m_prev = this;
        Node* m_next = this;
        UT_List* m_list = nullptr; // the list holding this node, null for none and for the sentinel
    };

    class iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T;

        iterator() noexcept = default;
        explicit iterator(Node* node) noexcept
            : m_node(node)
        { }

        T operator*() const noexcept { return static_cast<T>(m_node); }
        iterator& operator++() noexcept
        {
            m_node = m_node->m_next;
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        iterator& operator--() noexcept
        {
            m_node = m_node->m_prev;
            return *this;
        }
        iterator operator--(int) noexcept
        {
            iterator old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept = default;

    private:
        friend class UT_List;
        Node* m_node = nullptr;
    };
    using const_iterator = iterator;

    UT_List() noexcept = default;
    UT_List(const UT_List&) = delete;
    UT_List& operator=(const UT_List&) = delete;
    virtual ~UT_List()
    {
        while (m_sentinel.m_next != &m_sentinel)
            Unlink(*m_sentinel.m_next);
    }

    iterator begin() const noexcept { return iterator(m_sentinel.m_next); }
    iterator end() const noexcept { return iterator(const_cast<Node*>(&m_sentinel)); }

    std::size_t size() const noexcept { return m_count; }
    bool empty() const noexcept { return m_count == 0; }
    // Null for an empty list.
    T front() const noexcept { return empty() ? nullptr : *begin(); }
    T back() const noexcept { return empty() ? nullptr : *iterator(m_sentinel.m_prev); }

    // An element still in a list (this one or another) is taken out of it
    // first.
    void push_back(T element)
    {
        if (element)
            LinkBefore(m_sentinel, AsNode(element));
    }
    void push_front(T element)
    {
        if (element)
            LinkBefore(*m_sentinel.m_next, AsNode(element));
    }
    // Links `element` before `pos`, which must be an iterator of this list
    // (end() appends); returns the element's iterator.
    iterator insert(iterator pos, T element)
    {
        if (!element)
            return end();
        Node& node = AsNode(element);
        LinkBefore(*pos.m_node, node);
        return iterator(&node);
    }

    // Unlinks the element without deleting it; nothing when it is not in
    // this list.
    void remove(T element)
    {
        if (element)
            remove(AsNode(element));
    }

private:
    static Node& AsNode(T element) noexcept
    {
        static_assert(std::is_base_of_v<Node, Element>, "list elements derive UT_List<T>::Node");
        return *element;
    }

    void remove(Node& node) noexcept
    {
        if (node.m_list == this)
            Unlink(node);
    }

    void LinkBefore(Node& pos, Node& node) noexcept
    {
        if (&pos == &node) // already in place
            return;
        if (node.m_list)
            node.m_list->Unlink(node);
        node.m_prev = pos.m_prev;
        node.m_next = &pos;
        pos.m_prev->m_next = &node;
        pos.m_prev = &node;
        node.m_list = this;
        ++m_count;
    }

    void Unlink(Node& node) noexcept
    {
        node.m_prev->m_next = node.m_next;
        node.m_next->m_prev = node.m_prev;
        node.m_prev = &node;
        node.m_next = &node;
        node.m_list = nullptr;
        --m_count;
    }

    Node m_sentinel;
    std::size_t m_count = 0;
};
