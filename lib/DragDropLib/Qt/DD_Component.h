#pragma once

class QWidget;

// A GUI element a drop receiver can be connected to.
class DD_Component
{
public:
    virtual ~DD_Component() = default;
};

// The toolkit's element: a widget, not owned.
class DD_QtComponent : public DD_Component
{
public:
    explicit DD_QtComponent(QWidget* widget)
        : m_widget(widget)
    { }

    QWidget* GetWidget() const { return m_widget; }

private:
    QWidget* m_widget;
};
