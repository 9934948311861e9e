#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUiLoader>

class QButtonGroup;
class QGroupBox;

// The form loader: builds a Designer form with the program's own widget
// classes in place of the class names the form writes. Every load makes a
// factory of its own.
//
// Classes of the libraries above this one (colour dialogs, pen-style
// editor, sound scroller, ...) come in through RegisterWidget, which the
// application calls for each from one start-up function; this library
// names none of them. A class of a form that nobody registered becomes the
// base class its form declares for it, with a warning.
class UI_WidgetFactory : public QUiLoader
{
public:
    // Makes one widget of a registered class under `parent`; `name` is the
    // form's object name.
    using Creator = QWidget* (*)(QWidget* parent, const QString& name);

    explicit UI_WidgetFactory(QObject* parent = nullptr);
    ~UI_WidgetFactory() override;

    QWidget* createWidget(
        const QString& className, QWidget* parent = nullptr, const QString& name = QString()) override;

    // Kept for the start-up sequence; every load makes its own factory.
    static void AddWidgetFactory();
    // Forms that name `className` get the widget `creator` makes; a null
    // creator removes the class. Returns the creator registered before.
    static Creator RegisterWidget(const QString& className, Creator creator);

    // Builds the form file at `path` under `parent`. A file that cannot be
    // read, is not a well-formed form or builds nothing gives null and the
    // reason in `error`.
    static QWidget* LoadForm(const QString& path, QWidget* parent, QString& error);

private:
    QWidget* CreateKnown(const QString& className, QWidget* parent, const QString& name);
    // Fills the button groups that stand for the old group boxes with
    // their buttons, once the whole form is built.
    void FillButtonGroups();

    // The base class each custom widget of the form being loaded declares.
    QHash<QString, QString> m_declaredBases;
    QList<QPointer<QGroupBox>> m_buttonGroupBoxes;
};
