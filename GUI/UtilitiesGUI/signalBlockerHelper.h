#pragma once

// Blocks one widget's signals while it lives and puts back the blocked state
// it found, so a panel writing a control's value does not hear its own
// signal. A null widget is allowed and left alone.
template <class Widget> class signalBlockerHelper
{
public:
    explicit signalBlockerHelper(Widget* widget)
        : m_widget(widget)
        , m_wasBlocked(widget ? widget->blockSignals(true) : false)
    { }
    ~signalBlockerHelper()
    {
        if (m_widget)
            m_widget->blockSignals(m_wasBlocked);
    }
    signalBlockerHelper(const signalBlockerHelper&) = delete;
    signalBlockerHelper& operator=(const signalBlockerHelper&) = delete;

private:
    Widget* m_widget;
    bool m_wasBlocked;
};
