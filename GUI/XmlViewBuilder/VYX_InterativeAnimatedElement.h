#pragma once

#include <QFlags>
#include <QPixmap>
#include <QString>
#include <QToolButton>

#include <map>
#include <memory>

class QBuffer;
class QLabel;
class VYX_Animation;

// The text with its parenthesised parts removed: "Play (P)" gives "Play ".
// A "(" not closed two characters later goes alone: "Open (Ctrl+O)" gives
// "Open Ctrl+O)".
QString RemoveParenthesis(const QString& text);

// A tool button whose look is a movie per interaction state (normal, on,
// disabled, pointer over, button down, press, release and the on variants of
// over and down), found by a suffix beside a base image or generated from
// another state's image. It lets a movie finish its loop before a transient
// state gives way.
class VYX_InterativeAnimatedElement : public QToolButton
{
    Q_OBJECT
public:
    enum ElementState
    {
        StateNormal = 0,
        StateOn = 1,
        StateDisabled = 2,
        StateMouseOver = 4,
        StateMouseDown = 8,
        StateMousePress = 16,
        StateMouseRelease = 32,
    };
    Q_DECLARE_FLAGS(ElementStates, ElementState)

    using ImageGenerator = QPixmap (VYX_InterativeAnimatedElement::*)(const QPixmap&) const;

    struct StateInfo
    {
        QString name;
        QString suffix;
        unsigned priority = 0;
        bool replaceAfterLoop = false;
        VYX_Animation* movie = nullptr;
        QPixmap textImage;
        ImageGenerator generator = nullptr;
        int fallback = 0;
    };

    VYX_InterativeAnimatedElement(QWidget* parent, const QString& name, Qt::WindowFlags flags = {});
    ~VYX_InterativeAnimatedElement() override;

    // Discards every state's movie and text image and loads them for the
    // base image at `path` (nothing for an empty path).
    void setBaseImagePath(const QString& path, bool cacheAll, int speedPercent, bool transformTextImages);
    void setUseTextImage(bool useTextImage);
    void overWriteActionText(const QString& text);
    bool haveValidAnimationFor(ElementStates flags) const;
    bool haveValidTextImageFor(ElementStates flags) const;
    ElementStates selectPriorityElementState();
    void ChangeCurrentAnimation(ElementStates flags);

    void setIsButton(bool isButton) { m_isButton = isButton; }
    bool isButton() const { return m_isButton; }
    void setLink(const QString& link) { m_link = link; }
    const QString& link() const { return m_link; }
    QLabel* textLabel() const { return m_textLabel; }
    QLabel* imageLabel() const { return m_imageLabel; }
    // The movie of a state (null when it has none) and the movie shown.
    VYX_Animation* animationFor(ElementStates flags) const;
    VYX_Animation* currentAnimation() const { return m_currentMovie; }
    QPixmap textImageFor(ElementStates flags) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QPixmap generateNormalOnImage(const QPixmap& image) const;
    QPixmap generateDisabledImage(const QPixmap& image) const;
    QPixmap generateMouseOverImage(const QPixmap& image) const;
    QPixmap generateMouseDownImage(const QPixmap& image) const;

public Q_SLOTS:
    void OnCurrentMovieLoopFinished();
    void OnCurrentMovieNeedsReplacement();
    void OnToggle(bool checked);
    void OnClicked(bool checked);
    void ReselectCurrentMovie();
    void ReselectCurrentMovieOnNextLoop();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void addState(int flags, const char* name, const char* suffix, unsigned priority, bool replaceAfterLoop,
        ImageGenerator generator, int fallback);
    void loadState(int flags, StateInfo& state, const QString& base, const QString& extension, const QString& path,
        bool cacheAll, int speedPercent, bool transformTextImages);
    void scheduleReselect();
    const StateInfo* stateFor(int flags) const;

    std::map<int, int> m_selectionCache;
    ElementStates m_persistentFlags;
    ElementStates m_transientFlags;
    std::map<int, StateInfo> m_states;
    bool m_isButton = false;
    VYX_Animation* m_currentMovie = nullptr;
    QLabel* m_textLabel;
    QLabel* m_imageLabel;
    QString m_actionTextOverride;
    bool m_useTextImage = false;
    QString m_link;
    // The memory files generated movies read from.
    std::map<int, std::unique_ptr<QBuffer>> m_generatedImages;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VYX_InterativeAnimatedElement::ElementStates)
