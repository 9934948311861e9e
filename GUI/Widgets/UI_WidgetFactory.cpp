/*
 * Turns a Designer form into widgets. LoadForm reads the file, scans its XML for the base classes
 * that custom widgets declare, then has QUiLoader build the form from the same bytes, which calls
 * createWidget for the widgets. That tries the classes of CreateKnown, then the registered
 * creators, then the declared base, and last QUiLoader itself. Button groups are filled after the
 * load, when their buttons exist. The registered creators are shared by all factories, while
 * declared bases and group boxes belong to one load.
 */
#include "UI_WidgetFactory.h"

#include "GUT_LineEdit.h"
#include "GUT_SpinBox.h"
#include "KUComboBox.h"
#include "UI_ColorLabel.h"
#include "UI_DragListBox.h"
#include "UI_HotKeyButton.h"
#include "UI_OKCancelButtons.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QXmlStreamReader>

#include <string>

namespace {

// Forms are small resource files of the program; anything larger is not one.
constexpr qint64 kMaxFormBytes = 8 * 1024 * 1024;

QHash<QString, UI_WidgetFactory::Creator>& Registered()
{
    // Being local to the function, the table is built on first use, so a registration made during
    // static initialisation finds it ready.
    static QHash<QString, UI_WidgetFactory::Creator> s_registered;
    return s_registered;
}

// The <class> and <extends> of every <customwidget> of the form; false on
// malformed XML.
bool ReadDeclaredBases(const QByteArray& form, QHash<QString, QString>& bases, QString& error)
{
    QXmlStreamReader reader(form);
    QString className;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto element = reader.name();
        if (!rootSeen) {
            rootSeen = true;
            if (element != u"ui") {
                error = QStringLiteral("not a form");
                return false;
            }
        } else if (element == u"customwidget") {
            // The form's own class element also ends up in className. Clearing it here keeps an
            // extends without a class before it from being filed under the form or the previous
            // entry.
            className.clear();
        } else if (element == u"class") {
            className = reader.readElementText().trimmed();
        } else if (element == u"extends" && !className.isEmpty()) {
            bases.insert(className, reader.readElementText().trimmed());
        }
    }
    // The loop also ends on an error, so only this check tells broken XML from a complete
    // document.
    if (reader.hasError()) {
        error = reader.errorString();
        return false;
    }
    if (!rootSeen) {
        error = QStringLiteral("empty form");
        return false;
    }
    return true;
}

} // namespace

UI_WidgetFactory::UI_WidgetFactory(QObject* parent)
    : QUiLoader(parent)
{ }

UI_WidgetFactory::~UI_WidgetFactory() = default;

void UI_WidgetFactory::AddWidgetFactory() { }

UI_WidgetFactory::Creator UI_WidgetFactory::RegisterWidget(const QString& className, Creator creator)
{
    auto& table = Registered();
    const Creator previous = table.value(className, nullptr);
    if (creator)
        table.insert(className, creator);
    else
        table.remove(className);
    return previous;
}

QWidget* UI_WidgetFactory::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    QString current = className;
    // Declared bases may chain (or, in a damaged form, loop): follow a few.
    for (int hop = 0; hop < 8; ++hop) {
        // These classes come first, so a creator registered under one of their names is not
        // reached.
        if (QWidget* widget = CreateKnown(current, parent, name))
            return widget;
        if (const Creator creator = Registered().value(current, nullptr)) {
            QWidget* widget = creator(parent, name);
            if (widget && widget->objectName().isEmpty())
                widget->setObjectName(name);
            // A creator that gives null ends the search too: neither the declared base nor
            // QUiLoader is tried.
            return widget;
        }
        const QString base = m_declaredBases.value(current);
        // A Qt class without a declared base, such as QPushButton, leaves here in the first round
        // with its name unchanged. If A declares B and B declares A, the eight rounds end with A
        // again, which then goes to QUiLoader.
        if (base.isEmpty() || base == current)
            break;
        qWarning("Form widget \"%s\": class %s is not available, built as its base class %s", qUtf8Printable(name),
            qUtf8Printable(current), qUtf8Printable(base));
        current = base;
    }
    // The call must name QUiLoader, as a plain createWidget would come back to this override.
    if (QWidget* widget = QUiLoader::createWidget(current, parent, name))
        return widget;
    qWarning(
        "Form widget \"%s\": unknown class %s, built as a plain widget", qUtf8Printable(name), qUtf8Printable(current));
    return QUiLoader::createWidget(QStringLiteral("QWidget"), parent, name);
}

QWidget* UI_WidgetFactory::CreateKnown(const QString& className, QWidget* parent, const QString& name)
{
    // cName points into this string, so it has to live until the constructors below have run.
    const std::string utf8Name = name.toStdString();
    const char* cName = utf8Name.c_str();
    QWidget* widget = nullptr;
    if (className == u"UI_OKCancelButtons")
        widget = new UI_OKCancelButtons(parent, cName);
    else if (className == u"UI_ColorLabel")
        widget = new UI_ColorLabel(parent, cName);
    else if (className == u"UI_DragListBox")
        widget = new UI_DragListBox(parent, cName);
    else if (className == u"UI_HotKeyButton")
        widget = new UI_HotKeyButton(parent, cName);
    else if (className == u"KUComboBox")
        widget = new KUComboBox(false, parent, cName);
    else if (className == u"QLineEdit")
        widget = new GUT_LineEdit(parent, name);
    else if (className == u"GUT_SpinBox")
        widget = new GUT_SpinBox(parent);
    else if (className == u"Q3ButtonGroup") {
        auto* box = new QGroupBox(parent);
        // The group is a child of the box and is deleted with it. It stays empty until
        // FillButtonGroups finds it again through the box.
        new QButtonGroup(box);
        m_buttonGroupBoxes.append(box);
        widget = box;
    } else if (className == u"Q3GroupBox")
        widget = new QGroupBox(parent);
    else if (className == u"Q3Frame")
        widget = new QFrame(parent);
    else if (className == u"Q3TextEdit")
        widget = new QPlainTextEdit(parent);
    else if (className == u"Q3ListBox")
        widget = new QListWidget(parent);
    else if (className == u"Q3WidgetStack")
        widget = new QStackedWidget(parent);
    // Names the widgets whose constructors were not given the name, such as the spin box and the
    // Qt classes.
    if (widget && widget->objectName().isEmpty())
        widget->setObjectName(name);
    return widget;
}

void UI_WidgetFactory::FillButtonGroups()
{
    for (const QPointer<QGroupBox>& box : m_buttonGroupBoxes) {
        if (!box)
            continue;
        auto* group = box->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
        if (!group)
            continue;
        // Radio buttons of one box already exclude each other; the group
        // numbers the buttons in form order, as the old group box did.
        group->setExclusive(false);
        // The search goes down into nested boxes, and addButton takes a button out of its former
        // group. With buttons a, b, c and b in a nested box, the outer group first numbers them 0,
        // 1, 2; the nested one, created later, then takes b as its 0 and leaves the outer group
        // with 0 and 2.
        int id = 0;
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
            group->addButton(button, id++);
    }
}

QWidget* UI_WidgetFactory::LoadForm(const QString& path, QWidget* parent, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    if (file.size() > kMaxFormBytes) {
        error = QStringLiteral("form too large");
        return nullptr;
    }
    // Asks for one byte more than allowed, so a file that grew after the size check, or reports no
    // true size, is still refused.
    QByteArray bytes = file.read(kMaxFormBytes + 1);
    if (bytes.size() > kMaxFormBytes) {
        error = QStringLiteral("form too large");
        return nullptr;
    }
    UI_WidgetFactory factory;
    // Has to come before the load, because createWidget looks up the declared bases while the form
    // is being built.
    if (!ReadDeclaredBases(bytes, factory.m_declaredBases, error))
        return nullptr;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QWidget* widget = factory.load(&buffer, parent);
    if (!widget) {
        error = factory.errorString();
        return nullptr;
    }
    factory.FillButtonGroups();
    return widget;
}
