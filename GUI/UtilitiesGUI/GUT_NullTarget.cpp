/*
 * Routes menu and toolbar commands, given as slot texts, to the first object that can handle them.
 * An application-wide event filter records the focus widget; a chain walk starts there, or at the
 * active document or the application, and asks each element through a cached meta-object lookup.
 * Validation and execution use the same walk, so the object that sets a command's state is the one
 * that would run it if nothing changes in between. The focus widget, active document and lookup
 * cache are shared static state without locks, which ties all of this to one thread.
 */
#include "GUT_NullTarget.h"

#include "GUT_CmdUI.h"
#include "UT_MessageHandler.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMetaMethod>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

QWidget* FocusSniffer::s_focusWidget = nullptr;

namespace {

// A guarded pointer: it turns null when the document is destroyed, and the chain then skips that
// step.
QPointer<QObject> s_activeDocument;

const char kDelegateSlot[] = "1GetDelegate(QObject**)";

// Together with the transparent equality of the map, this lets a string view be looked up without
// building a string. It relies on equal text hashing alike as a view and as a string.
struct TextHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
};

// What a meta-object answers for a signature never changes, and the same
// few hundred commands are asked along the same chains after every burst
// of events: the answers are kept, per class, by signature.
class MethodCache
{
public:
    // The kind is the first character of the cache key, so one signature can hold two answers:
    // "sOnCut()" for the slot search and "mOnCut()" for the wider method search.
    enum Kind : char
    {
        kSlot = 's',
        kMethod = 'm'
    };

    int Index(const QMetaObject* meta, Kind kind, std::string_view signature)
    {
        auto& perClass = m_classes[meta];
        // The key buffer is a member so that a hit can reuse its storage instead of allocating.
        m_key.assign(1, kind).append(signature);
        const auto found = perClass.find(std::string_view(m_key));
        if (found != perClass.end())
            return found->second;
        // The signature may be a slice of a longer text without a terminating zero, which the
        // meta-object functions need.
        const std::string text(signature);
        int index = kind == kSlot ? meta->indexOfSlot(text.c_str()) : meta->indexOfMethod(text.c_str());
        // Methods get a second try with normalized spelling, so "Set( int )" finds "Set(int)".
        // Slots get none: their text must be normalized already.
        if (index < 0 && kind == kMethod)
            index = meta->indexOfMethod(QMetaObject::normalizedSignature(text.c_str()).constData());
        // A miss is stored as -1 too, so repeated questions about a missing slot stay cheap.
        perClass.emplace(m_key, index);
        return index;
    }

private:
    std::unordered_map<const QMetaObject*, std::unordered_map<std::string, int, TextHash, std::equal_to<>>> m_classes;
    std::string m_key;
};

MethodCache& Cache()
{
    static MethodCache s_cache;
    return s_cache;
}

// The method name of an encoded slot text, without the method code.
std::string_view MethodName(const char* slot)
{
    // "1OnCut()" gives "OnCut"; a text without a parenthesis is taken whole. The slot must not be
    // empty, which the callers check first.
    const std::string_view text(slot + 1);
    return text.substr(0, text.find('('));
}

[[noreturn]] void ThrowNotInvokable(const QObject* object, std::string_view name)
{
    throw std::invalid_argument(
        std::string(object->metaObject()->className()) + "::" + std::string(name) + " slot not reconized");
}

// Calls the method of `signature` with the given arguments (none or one),
// as an invocation by name would find it.
void Invoke(QObject* object, std::string_view name, std::string_view signature, int argumentCount,
    QGenericArgument argument = QGenericArgument())
{
    const QMetaObject* meta = object->metaObject();
    const int index = Cache().Index(meta, MethodCache::kMethod, signature);
    if (index < 0)
        ThrowNotInvokable(object, name);
    const QMetaMethod method = meta->method(index);
    // The direct call finishes before this returns, so arguments may point at the caller's local
    // variables. A wrong parameter count or a refused call ends in the same exception as a missing
    // method.
    if (method.parameterCount() != argumentCount || !method.invoke(object, Qt::DirectConnection, argument))
        ThrowNotInvokable(object, name);
}

// One walk along the chain of command.
class ChainIterator
{
public:
    explicit ChainIterator(QObject* target)
        : m_current(target ? target : Start())
        , m_explicit(target != nullptr)
    { }

    // While a delegate is being visited it stands in for the object that named it; the walk itself
    // keeps its place in the current object.
    QObject* Element() const { return m_delegate ? m_delegate : m_current; }

    void Next()
    {
        // An explicit target is the whole chain: neither its delegate nor its parents are tried.
        if (m_explicit) {
            m_current = m_delegate = nullptr;
            return;
        }
        // The delegate is requested when the walk leaves an object, so the object itself has been
        // offered the command first. No request is made when leaving a delegate, otherwise the
        // same one would come back endlessly.
        if (!m_delegate && GUT_NullTarget::RespondsToSlot(m_current, kDelegateSlot)) {
            QObject* delegate = nullptr;
            GUT_NullTarget::PerformSlotWithArg(m_current, kDelegateSlot, &delegate);
            if (delegate) {
                m_delegate = delegate;
                return;
            }
        }
        // A delegate's own parents and delegates are never visited.
        m_delegate = nullptr;
        QObject* application = QCoreApplication::instance();
        QObject* document = s_activeDocument.data();
        // From a button in a window the walk goes button, window, document, application, end. The
        // document is tested before the parent step, so its own parents are skipped and the
        // application follows directly. Without a document, the top-level window leads straight to
        // the application.
        if (m_current == application)
            m_current = nullptr;
        else if (m_current == document)
            m_current = application;
        else if (QObject* parent = m_current->parent())
            m_current = parent;
        else
            m_current = document ? document : application;
    }

private:
    static QObject* Start()
    {
        if (FocusSniffer::s_focusWidget)
            return FocusSniffer::s_focusWidget;
        if (QObject* document = s_activeDocument.data())
            return document;
        return QCoreApplication::instance();
    }

    QObject* m_current;
    QObject* m_delegate = nullptr;
    bool m_explicit;
};

// The first element of the chain that has the slot; null when none has.
QObject* FindHandler(QObject* target, const char* slot)
{
    for (ChainIterator chain(target); QObject* element = chain.Element(); chain.Next()) {
        if (GUT_NullTarget::RespondsToSlot(element, slot))
            return element;
    }
    return nullptr;
}

} // namespace

FocusSniffer::FocusSniffer(QObject* parent)
    : QObject(parent)
{ }

bool FocusSniffer::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees events of other objects as well; this check
    // makes the cast below valid.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Menus are popups of their own: the view under them keeps the
        // commands.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason || widget->inherits("QMenuBar")
            || widget->inherits("QMenu") || widget == s_focusWidget)
            break;
        // A widget marked hidden must not receive commands, so the focus counts as lost.
        SetFocusWidget(widget->testAttribute(Qt::WA_WState_Hidden) ? nullptr : widget);
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        [[fallthrough]];
    // Hiding the focus widget clears it just as a real loss of focus does. Events of other widgets
    // leave the record alone.
    case QEvent::Hide:
        if (widget == s_focusWidget)
            SetFocusWidget(nullptr);
        break;
    default:
        break;
    }
    // The filter merely observes; returning true would swallow the event.
    return false;
}

void FocusSniffer::focusWidgetDestroyed(QObject* object)
{
    // By the time this signal arrives the widget part of the object is already destroyed, so only
    // the address is compared.
    if (object == s_focusWidget)
        s_focusWidget = nullptr;
}

void FocusSniffer::SetFocusWidget(QWidget* widget)
{
    // Dropping the old connection keeps one per tracked widget, however often the focus comes and
    // goes.
    if (s_focusWidget)
        disconnect(s_focusWidget, &QObject::destroyed, this, &FocusSniffer::focusWidgetDestroyed);
    s_focusWidget = widget;
    if (widget)
        connect(widget, &QObject::destroyed, this, &FocusSniffer::focusWidgetDestroyed);
}

void GUT_NullTarget::Init()
{
    qRegisterMetaType<GUT_CmdUI*>("GUT_CmdUI*");
    QCoreApplication* application = QCoreApplication::instance();
    // A second call finds the existing filter among the application's direct children and does
    // nothing. The application owns the filter.
    if (!application || application->findChild<FocusSniffer*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new FocusSniffer(application));
}

void GUT_NullTarget::SetActiveDocument(QObject* document)
{
    s_activeDocument = document;
}

bool GUT_NullTarget::RespondsToSlot(const QObject* object, const char* slot)
{
    if (!object || !slot || slot[0] != '1')
        return false;
    // The leading "1" is the method code and not part of the signature, so the search starts after
    // it.
    return Cache().Index(object->metaObject(), MethodCache::kSlot, slot + 1) >= 0;
}

void GUT_NullTarget::PerformSlot(QObject* object, const char* slot)
{
    if (!object || !slot || !*slot)
        return;
    // Any parameter list in the slot text is dropped: the call goes to the overload without
    // parameters.
    const std::string_view name = MethodName(slot);
    Invoke(object, name, std::string(name) + "()", 0);
}

void GUT_NullTarget::PerformSlotWithArg(QObject* object, const char* slot, void* argument)
{
    if (!object || !slot || !*slot)
        return;
    const std::string_view text(slot + 1);
    const std::string_view name = MethodName(slot);
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        ThrowNotInvokable(object, name);
    // "1OnUpdateCut(GUT_CmdUI*)" yields the type "GUT_CmdUI*". The string has to live until the
    // call is over, because the generic argument keeps a bare pointer to it.
    const std::string type(text.substr(open + 1, close - open - 1));
    // The pointer itself is the argument's value.
    Invoke(object, name, text.substr(0, close + 1), 1, QGenericArgument(type.c_str(), &argument));
}

void GUT_NullTarget::ValidateAction(
    QObject* target, const std::string& slot, const std::string& updateSlot, GUT_CmdUI& state)
{
    QObject* handler = FindHandler(target, slot.c_str());
    if (!handler)
        return;
    // Enabling comes first so that a handler without an update slot is usable, while an update
    // slot can still disable the command.
    state.SetEnabled(true);
    if (RespondsToSlot(handler, updateSlot.c_str()))
        PerformSlotWithArg(handler, updateSlot.c_str(), &state);
}

void GUT_NullTarget::PerformAction(QObject* target, const std::string& slot)
{
    if (QObject* handler = FindHandler(target, slot.c_str()))
        PerformSlot(handler, slot.c_str());
}

std::string GUT_NullTarget::GenerateUpdateSlotName(const std::string& slot)
{
    if (slot.empty())
        return std::string();
    std::string update = slot;
    // The parameter goes in before the last character, so the slot text is expected to end in
    // "()".
    update.insert(update.size() - 1, "GUT_CmdUI*");
    if (slot.size() < 2)
        return update;
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    const auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const char first = lower(slot[1]);
    const char second = slot.size() > 2 ? lower(slot[2]) : '\0';
    // An "on" or "do" prefix counts when no lower-case letter follows: "1doSave()" becomes
    // "1doUpdateSave(GUT_CmdUI*)", but "1only()" becomes "1updateOnly(GUT_CmdUI*)".
    if (slot.size() > 4 && ((first == 'o' && second == 'n') || (first == 'd' && second == 'o')) && !isLower(slot[3])) {
        update.insert(3, "Update");
    } else if (!isUpper(slot[1])) {
        // The letter is raised before the insertion, while it still stands at index 1.
        update[1] = char(update[1] >= 'a' && update[1] <= 'z' ? update[1] - 'a' + 'A' : update[1]);
        update.insert(1, "update");
    } else {
        update.insert(1, "Update");
    }
    return update;
}

void GUT_ReportCommandFailure(const char* what, const std::string& slot, bool validating)
{
    static std::set<std::string> s_reportedWhileValidating;
    static bool s_reporting = false;
    // Each failure is logged, including those for which no box is shown.
    qWarning("Command %s failed: %s", slot.c_str(), what);
    if (validating && !s_reportedWhileValidating.insert(slot).second)
        return;
    // A message box runs an event loop of its own, in which the same
    // command may fail again: one box at a time.
    if (s_reporting)
        return;
    s_reporting = true;
    // The destructor clears the flag even if the message handler throws; otherwise no later
    // failure would be shown.
    struct Reset
    {
        ~Reset() { s_reporting = false; }
    } reset;
    UT_ErrorMessage(UT_String(what));
}
