/*
 * Shows one movie at a time in a button, chosen by the interaction flags that are set. Event
 * handlers and slots change m_persistentFlags, which last until the opposite event, or
 * m_transientFlags, which one selection uses up. A reselection then takes the valid state of
 * highest priority, and ChangeCurrentAnimation puts its movie and text image on the two child
 * labels. The states are filled by setBaseImagePath, from a file per state or from pictures
 * generated out of states already loaded.
 */
#include "VYX_InterativeAnimatedElement.h"

#include "VYX_Animation.h"
#include "VYX_ReadXmlFile.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

QString RemoveParenthesis(const QString& text)
{
    QString result = text;
    // Each pass removes at least the "(" it found, so the loop ends. "a(b(c)" becomes "ab(c)" and
    // then "ab".
    for (qsizetype open = result.indexOf(QLatin1Char('(')); open >= 0; open = result.indexOf(QLatin1Char('('))) {
        if (open + 2 < result.size() && result.at(open + 2) == QLatin1Char(')')) {
            const qsizetype close = result.indexOf(QLatin1Char(')'), open);
            result.remove(open, close - open + 1);
        } else {
            result.remove(open, 1);
        }
    }
    return result;
}

VYX_InterativeAnimatedElement::VYX_InterativeAnimatedElement(
    QWidget* parent, const QString& name, Qt::WindowFlags flags)
    : QToolButton(parent)
    , m_textLabel(new QLabel(this))
    , m_imageLabel(new QLabel(this))
{
    setObjectName(name);
    if (flags)
        setWindowFlags(flags);
    const ImageGenerator shrunk = &VYX_InterativeAnimatedElement::generateMouseOverImage;
    const ImageGenerator shrunkDown = &VYX_InterativeAnimatedElement::generateMouseDownImage;
    // The key is a combination of flags: 5 is MouseOver with On, 9 is MouseDown with On. States
    // load in ascending key order, so a fallback needs a lower key than the state that uses it, as
    // 9 uses 5 and 5 uses 1. A state without a generator, such as MousePress, has a movie only
    // when an image file for it exists.
    addState(0, "Normal", "", 0, false, nullptr, 0);
    addState(1, "Normal-on", "_on", 2, false, &VYX_InterativeAnimatedElement::generateNormalOnImage, 0);
    addState(2, "Disabled", "_disabled", 99, false, &VYX_InterativeAnimatedElement::generateDisabledImage, 0);
    addState(4, "MouseOver", "_over", 1, false, shrunk, 0);
    addState(8, "MouseDown", "_click", 3, false, shrunkDown, 4);
    addState(16, "MousePress", "_press", 4, true, nullptr, 4);
    addState(32, "MouseRelease", "_release", 5, true, nullptr, 4);
    addState(5, "MouseOver-on", "_on_over", 6, true, shrunk, 1);
    addState(9, "MouseDown-on", "_on_click", 7, true, shrunkDown, 5);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(m_imageLabel);
    layout->addStretch();
    layout->addWidget(m_textLabel);
    m_imageLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setText(QStringLiteral("NOT SET"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
}

VYX_InterativeAnimatedElement::~VYX_InterativeAnimatedElement()
{
    // The generated movies read from buffers in m_generatedImages, so the movies are deleted here,
    // before member destruction frees those buffers.
    setBaseImagePath(QString(), true, 100, false);
}

void VYX_InterativeAnimatedElement::addState(int flags, const char* name, const char* suffix, unsigned priority,
    bool replaceAfterLoop, ImageGenerator generator, int fallback)
{
    StateInfo& state = m_states[flags];
    state.name = QString::fromLatin1(name);
    state.suffix = QString::fromLatin1(suffix);
    state.priority = priority;
    state.replaceAfterLoop = replaceAfterLoop;
    state.generator = generator;
    state.fallback = fallback;
}

const VYX_InterativeAnimatedElement::StateInfo* VYX_InterativeAnimatedElement::stateFor(int flags) const
{
    const auto found = m_states.find(flags);
    return found == m_states.end() ? nullptr : &found->second;
}

void VYX_InterativeAnimatedElement::setBaseImagePath(
    const QString& path, bool cacheAll, int speedPercent, bool transformTextImages)
{
    if (m_currentMovie)
        m_currentMovie->Disconnect();
    // The label lets go of the movie before the loop deletes it, and the buffers are cleared only
    // after the movies reading from them are gone.
    m_currentMovie = nullptr;
    m_imageLabel->setMovie(nullptr);
    for (auto& [flags, state] : m_states) {
        delete state.movie;
        state.movie = nullptr;
        state.textImage = QPixmap();
    }
    m_generatedImages.clear();
    // The choices depend on which states have movies.
    m_selectionCache.clear();
    if (path.isEmpty())
        return;

    {
        // The normal image is tried alone first, because other states may be generated from it. If
        // it can't be read, the method returns with every state empty.
        VYX_Animation trial(
            nullptr, VYX_IsRegularFile(path) ? path : QString(), cacheAll, m_states[0].replaceAfterLoop, speedPercent);
        if (!trial.isValid()) {
            qDebug().noquote() << QLatin1String(
                                      "ERROR in VYX_InterativeAnimatedElement::setBaseImagePath: no normal image, "
                                      "file not found or bad format (")
                    + QFileInfo(path).absoluteFilePath() + QLatin1String(")");
            qDebug().noquote() << QLatin1String("QMovie number of supported file format ")
                    + QString::number(QMovie::supportedFormats().size());
            return;
        }
    }
    // The extension is taken to be a dot and three letters: "img/play.png" has 12 characters and
    // splits into "img/play" and ".png", between which a suffix such as "_on" goes.
    const QString base = path.left(path.size() - 4);
    const QString extension = path.right(4);
    for (auto& [flags, state] : m_states)
        loadState(flags, state, base, extension, path, cacheAll, speedPercent, transformTextImages);
    ChangeCurrentAnimation(StateNormal);
}

void VYX_InterativeAnimatedElement::loadState(int flags, StateInfo& state, const QString& base,
    const QString& extension, const QString& path, bool cacheAll, int speedPercent, bool transformTextImages)
{
    // Without a text image file of its own, a state that has a generator takes the one of its
    // fallback, or of Normal when the fallback has none, and transforms it only on request.
    QPixmap textImage = VYX_LoadPixmap(QFileInfo(base + state.suffix + QLatin1String("_text.png")).absoluteFilePath());
    if (textImage.isNull() && state.generator) {
        const StateInfo* source
            = haveValidTextImageFor(ElementStates(state.fallback)) ? stateFor(state.fallback) : stateFor(StateNormal);
        if (source && !source->textImage.isNull())
            textImage = transformTextImages ? (this->*state.generator)(source->textImage) : source->textImage.copy();
    }

    // The extension of the base image is preferred over the three candidates. When no file exists,
    // the last name tried remains and becomes an empty path below.
    QString file = base + state.suffix + extension;
    if (!VYX_IsRegularFile(file)) {
        for (const char* candidate : {".gif", ".png", ".mng"}) {
            file = base + state.suffix + QLatin1String(candidate);
            if (VYX_IsRegularFile(file))
                break;
        }
    }
    auto* movie = new VYX_Animation(this, VYX_IsRegularFile(file) ? QFileInfo(file).absoluteFilePath() : QString(),
        cacheAll, state.replaceAfterLoop, speedPercent);

    if (!movie->isValid() && state.generator) {
        // Only the first frame of the source is used, so a generated state is a still picture.
        // MouseDown made from a generated MouseOver shrinks twice: content 32 pixels wide becomes
        // 29, then about 26.
        const int sourceFlags = haveValidAnimationFor(ElementStates(state.fallback)) ? state.fallback : StateNormal;
        VYX_Animation* source = animationFor(ElementStates(sourceFlags));
        if (source && source->jumpToFrame(0)) {
            const QPixmap generated = (this->*state.generator)(source->currentPixmap());
            auto buffer = std::make_unique<QBuffer>();
            buffer->open(QIODevice::WriteOnly);
            generated.save(buffer.get(), "png");
            buffer->close();
            // Reopening puts the read position back at the start of the PNG data. The movie goes
            // on reading from the buffer, so m_generatedImages keeps it alive.
            buffer->open(QIODevice::ReadOnly);
            delete movie;
            movie = new VYX_Animation(buffer.get(), "png", this, cacheAll, state.replaceAfterLoop, speedPercent);
            m_generatedImages[flags] = std::move(buffer);
        }
        if (!movie->isValid())
            qDebug().noquote() << QLatin1String("ERROR: Cannot generate image [Image = ") + QFileInfo(path).fileName()
                    + QLatin1String("], [State = ") + state.name + QLatin1String("]");
    }

    // The text image is kept only with a valid movie. Otherwise the movie is deleted before the
    // buffer it may read from.
    if (movie->isValid()) {
        state.movie = movie;
        state.textImage = textImage;
    } else {
        delete movie;
        m_generatedImages.erase(flags);
    }
}

void VYX_InterativeAnimatedElement::setUseTextImage(bool useTextImage)
{
    m_useTextImage = useTextImage;
    if (useTextImage)
        m_textLabel->setText(QString());
    scheduleReselect();
}

void VYX_InterativeAnimatedElement::overWriteActionText(const QString& text)
{
    m_actionTextOverride = RemoveParenthesis(text);
    if (m_textLabel && !m_actionTextOverride.isEmpty() && !m_useTextImage)
        m_textLabel->setText(m_actionTextOverride);
}

bool VYX_InterativeAnimatedElement::haveValidAnimationFor(ElementStates flags) const
{
    const StateInfo* state = stateFor(flags.toInt());
    return state && state->movie && state->movie->isValid();
}

bool VYX_InterativeAnimatedElement::haveValidTextImageFor(ElementStates flags) const
{
    const StateInfo* state = stateFor(flags.toInt());
    return state && !state->textImage.isNull();
}

VYX_Animation* VYX_InterativeAnimatedElement::animationFor(ElementStates flags) const
{
    const StateInfo* state = stateFor(flags.toInt());
    return state ? state->movie : nullptr;
}

QPixmap VYX_InterativeAnimatedElement::textImageFor(ElementStates flags) const
{
    const StateInfo* state = stateFor(flags.toInt());
    return state ? state->textImage : QPixmap();
}

// Picks the state of highest priority whose bits are all set and whose movie is valid, and caches
// the answer per combination. On, MouseOver and MouseDown give 1 + 4 + 8 = 13; states 1, 4, 5, 8
// and 9 match, and 9 wins with priority 7, or 5 with priority 6 if 9 has no movie.
VYX_InterativeAnimatedElement::ElementStates VYX_InterativeAnimatedElement::selectPriorityElementState()
{
    const int combined = (m_persistentFlags | m_transientFlags).toInt();
    auto cached = m_selectionCache.find(combined);
    if (cached == m_selectionCache.end()) {
        int chosen = StateNormal;
        for (const auto& [flags, state] : m_states) {
            if (flags == StateNormal || (flags & combined) != flags)
                continue;
            if (state.priority > m_states[chosen].priority && haveValidAnimationFor(ElementStates(flags)))
                chosen = flags;
        }
        cached = m_selectionCache.emplace(combined, chosen).first;
    }
    // Press and release count for a single selection, so calling this method twice in a row can
    // give different states.
    m_transientFlags = {};
    return ElementStates(cached->second);
}

void VYX_InterativeAnimatedElement::ChangeCurrentAnimation(ElementStates flags)
{
    const StateInfo* state = stateFor(flags.toInt());
    if (!state || !state->movie || !state->movie->isValid()) {
        qDebug().noquote() << QLatin1String(
                                  "WARNING: VYX_InterativeAnimatedElement::ChangeCurrentAnimation : trying to set a "
                                  "invalid movie [")
                + QString::number(flags.toInt()) + QLatin1String("]");
        return;
    }
    // This comes before the check for an unchanged movie, so that turning text images on takes
    // effect while the same movie keeps playing.
    if (m_useTextImage && !state->textImage.isNull())
        m_textLabel->setPixmap(state->textImage);
    if (state->movie == m_currentMovie)
        return;
    if (m_currentMovie)
        m_currentMovie->Disconnect();
    m_currentMovie = state->movie;
    m_currentMovie->ConnectTo(this);
    m_imageLabel->setMovie(m_currentMovie);
    if (!m_currentMovie->isRunning())
        m_currentMovie->start();
}

void VYX_InterativeAnimatedElement::scheduleReselect()
{
    // The selection runs from the event loop, after the current handler has returned, with the
    // flags as they are then. With the element as its context, the timer does nothing once the
    // element is destroyed.
    QTimer::singleShot(0, this, &VYX_InterativeAnimatedElement::ReselectCurrentMovie);
}

void VYX_InterativeAnimatedElement::OnCurrentMovieLoopFinished() { }

void VYX_InterativeAnimatedElement::OnCurrentMovieNeedsReplacement()
{
    scheduleReselect();
}

void VYX_InterativeAnimatedElement::OnToggle(bool checked)
{
    if (checked)
        m_persistentFlags |= StateOn;
    else
        m_persistentFlags &= ~ElementStates(StateOn);
    scheduleReselect();
}

void VYX_InterativeAnimatedElement::OnClicked(bool)
{
    if (!m_link.isEmpty())
        QDesktopServices::openUrl(QUrl(m_link));
}

void VYX_InterativeAnimatedElement::ReselectCurrentMovie()
{
    ChangeCurrentAnimation(selectPriorityElementState());
}

void VYX_InterativeAnimatedElement::ReselectCurrentMovieOnNextLoop()
{
    if (m_currentMovie)
        m_currentMovie->stopOnNextLoop();
}

void VYX_InterativeAnimatedElement::mousePressEvent(QMouseEvent* event)
{
    // Other presses are accepted and kept from QToolButton, so an element that isn't a button
    // emits no clicked signal from the mouse and its link stays closed.
    if (!m_isButton || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_persistentFlags |= StateMouseDown;
    m_transientFlags |= StateMousePress;
    ReselectCurrentMovie();
    QToolButton::mousePressEvent(event);
}

void VYX_InterativeAnimatedElement::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_isButton || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_persistentFlags &= ~ElementStates(StateMouseDown);
    m_transientFlags |= StateMouseRelease;
    // A press movie on show may finish its loop, and the release flag then stays set until the
    // next selection. Any other movie is replaced at once.
    VYX_Animation* press = animationFor(StateMousePress);
    if (press && m_currentMovie == press)
        m_currentMovie->stopOnNextLoop();
    else
        ReselectCurrentMovie();
    // QToolButton comes last because it can emit toggled and clicked, whose slots then find the
    // mouse flags already up to date.
    QToolButton::mouseReleaseEvent(event);
}

void VYX_InterativeAnimatedElement::enterEvent(QEnterEvent* event)
{
    if (m_isButton) {
        m_persistentFlags |= StateMouseOver;
        scheduleReselect();
    }
    QToolButton::enterEvent(event);
}

void VYX_InterativeAnimatedElement::leaveEvent(QEvent* event)
{
    if (m_isButton) {
        m_persistentFlags &= ~ElementStates(StateMouseOver);
        // Leaving doesn't schedule a selection itself, so the running loop can end before the look
        // changes.
        if (m_currentMovie)
            m_currentMovie->stopOnNextLoop();
    }
    QToolButton::leaveEvent(event);
}

// Left empty so that QToolButton draws no frame, icon or text of its own; the child labels paint
// themselves.
void VYX_InterativeAnimatedElement::paintEvent(QPaintEvent*) { }

void VYX_InterativeAnimatedElement::actionEvent(QActionEvent* event)
{
    QToolButton::actionEvent(event);
    if (event->type() != QEvent::ActionAdded && event->type() != QEvent::ActionChanged)
        return;
    if (m_useTextImage || !m_actionTextOverride.isEmpty() || !event->action())
        return;
    m_textLabel->setText(RemoveParenthesis(event->action()->iconText()));
}

void VYX_InterativeAnimatedElement::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a window is minimised, and are
    // passed over; only a show or hide by the program starts or stops the movie.
    if (!event->spontaneous() && m_currentMovie && !m_currentMovie->isRunning())
        m_currentMovie->start();
    QToolButton::showEvent(event);
}

void VYX_InterativeAnimatedElement::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_currentMovie && m_currentMovie->isRunning())
        m_currentMovie->stop();
    QToolButton::hideEvent(event);
}

void VYX_InterativeAnimatedElement::changeEvent(QEvent* event)
{
    // By the time this event arrives, isEnabled gives the new value. Disabled has priority 99, so
    // its movie, if valid, beats the other states.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            m_persistentFlags &= ~ElementStates(StateDisabled);
        else
            m_persistentFlags |= StateDisabled;
        scheduleReselect();
    }
    QToolButton::changeEvent(event);
}

QSize VYX_InterativeAnimatedElement::sizeHint() const
{
    return QWidget::sizeHint();
}

// The labels are stacked, so widths are compared and heights added: without margins, a 40x12 text
// and a 32x20 image give 40x32.
QSize VYX_InterativeAnimatedElement::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSize text = m_textLabel->sizeHint();
    const QSize image = m_imageLabel->sizeHint();
    return QSize(std::max(text.width(), image.width()) + margins.left() + margins.right(),
        text.height() + image.height() + margins.top() + margins.bottom());
}

QPixmap VYX_InterativeAnimatedElement::generateNormalOnImage(const QPixmap& image) const
{
    return QIcon(image).pixmap(image.size(), QIcon::Selected, QIcon::On);
}

QPixmap VYX_InterativeAnimatedElement::generateDisabledImage(const QPixmap& image) const
{
    return QIcon(image).pixmap(image.size(), QIcon::Disabled, QIcon::Off);
}

// Shrinks the picture by 3 pixels in width, in proportion, on a transparent canvas of the old
// size, so the label's size doesn't change. A 32x32 image becomes 29x29, drawn at (1, 1) because 3
// / 2 rounds down. At a width of 3 or less nothing would be left to draw, and the result is blank.
QPixmap VYX_InterativeAnimatedElement::generateMouseOverImage(const QPixmap& image) const
{
    QPixmap result(image.size());
    result.fill(Qt::transparent);
    if (image.width() <= 3)
        return result;
    const QPixmap scaled = image.scaledToWidth(image.width() - 3, Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.drawPixmap((image.width() - scaled.width()) / 2, (image.height() - scaled.height()) / 2, scaled);
    return result;
}

QPixmap VYX_InterativeAnimatedElement::generateMouseDownImage(const QPixmap& image) const
{
    return generateMouseOverImage(image);
}
