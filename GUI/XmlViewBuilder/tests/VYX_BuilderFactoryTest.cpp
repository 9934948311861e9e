/*
 * Builds small XML views and checks the widgets that come out: their attributes under two
 * localizers, their slots and actions, tool button icons and tips, and the resolving of paths. The
 * localizer, the registered actions and the record of used actions are shared by the whole
 * process, so tests set up what they rely on before building a view. Image files are likewise
 * written before the build, which is when they are loaded. Every test makes sure of the
 * application object first, since widgets and pixmaps need one.
 */
#include "VYX_BuilderFactory.h"

#include "VYX_Button.h"
#include "VYX_ButtonBuilder.h"
#include "VYX_InterativeAnimatedElement.h"
#include "VYX_LineEdit.h"
#include "VYX_Localizer.h"
#include "VYX_QButtonGroup.h"
#include "VYX_QListBox.h"
#include "VYX_SVGButton.h"
#include "VYX_TestOwner.h"
#include "VYX_TestSupport.h"
#include "VYX_ToolButton.h"
#include "VYX_View.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include <functional>

#include <gtest/gtest.h>

using vyx::test::BuiltView;

namespace {
// The product's localizer answers an absent attribute with an empty text.
class EmptyTextLocalizer : public VYX_Localizer
{
public:
    // The literal is empty but not null, and that difference is what the builders' isNull tests
    // react to. Resource paths are not overridden, so images resolve alike under both localizers.
    QString GetString(const QString& text) const override { return text.isNull() ? QStringLiteral("") : text; }
    QString GetHelpString(const QString& id) const override { return id.isNull() ? QStringLiteral("") : id; }
};

// Two actions that differ on purpose: "play" has a mnemonic and no icon, "paint" an icon and a
// check state. The factory receives the addresses of these members, so tests declare this object
// ahead of their views, which are then destroyed first.
struct Actions
{
    QAction play {QStringLiteral("&Play")};
    QAction paint {QStringLiteral("Paint")};
    Actions()
    {
        QPixmap red(8, 8);
        red.fill(Qt::red);
        paint.setIcon(QIcon(red));
        paint.setCheckable(true);
        VYX_BuilderFactory::setActions({{QStringLiteral("play"), &play}, {QStringLiteral("paint"), &paint}});
    }
};

// Places the element in the single cell of a one by one grid and returns the widget found there.
// The result of the build is not checked, so a case can expect that no widget was made.
QWidget* BuildOne(BuiltView& view, const QByteArray& element)
{
    view.build("<layout><row><col>" + element + "</col></row></layout>");
    QLayoutItem* item = view.grid() ? view.grid()->itemAtPosition(0, 0) : nullptr;
    return item ? item->widget() : nullptr;
}

struct BuilderCase
{
    // Also printed by SCOPED_TRACE, so a failure names the element it belongs to.
    const char* element;
    // Checks the widget built with the base localizer and with one that
    // answers absent attributes with empty texts; null when none was built.
    std::function<void(QWidget* base, QWidget* emptyText)> check;
};
} // namespace

TEST(BuilderFactory, ElementsWithTheBaseAndAnEmptyTextLocalizer)
{
    vyx::test::EnsureApplication();
    Actions actions;
    // A failed ASSERT inside a check returns from that lambda alone, so the remaining cases still
    // run.
    const std::vector<BuilderCase> cases {
        {R"(<button action="play"/>)",
            [](QWidget* base, QWidget* empty) {
                auto* button = qobject_cast<VYX_Button*>(base);
                ASSERT_TRUE(button);
                // The action's text is "&Play"; the button must show it without the mnemonic mark.
                EXPECT_EQ(button->text(), QStringLiteral("Play"));
                // The empty text of the absent "text" replaces the action's.
                ASSERT_TRUE(qobject_cast<VYX_Button*>(empty));
                // QString treats null and empty texts as equal, so this accepts either.
                EXPECT_EQ(qobject_cast<VYX_Button*>(empty)->text(), QString());
            }},
        {R"(<button action="paint"/>)",
            [](QWidget* base, QWidget*) {
                auto* button = qobject_cast<VYX_Button*>(base);
                ASSERT_TRUE(button);
                // The image comes from the action, since the element names none.
                EXPECT_FALSE(button->icon().isNull());
                EXPECT_FALSE(button->normalImage().isNull());
                EXPECT_TRUE(button->isCheckable());
            }},
        {R"(<button/>)",
            [](QWidget* base, QWidget* empty) {
                // No action, image or text means no button. With the other localizer the absent
                // text is empty rather than null, and that is enough to build one.
                EXPECT_EQ(base, nullptr);
                EXPECT_TRUE(qobject_cast<VYX_Button*>(empty));
            }},
        {R"(<button image="missing.png" text="Go" bold="true"/>)",
            [](QWidget* base, QWidget*) {
                auto* button = qobject_cast<VYX_Button*>(base);
                ASSERT_TRUE(button);
                // The image file does not exist, so the button falls back on its text.
                EXPECT_EQ(button->text(), QStringLiteral("Go"));
                EXPECT_TRUE(button->font().bold());
            }},
        {R"(<button image="n.png" text="Go"/>)",
            [](QWidget* base, QWidget*) {
                auto* button = qobject_cast<VYX_Button*>(base);
                ASSERT_TRUE(button);
                // Here the image loads and takes the place of the text. Compare the case above,
                // where the file is missing.
                EXPECT_EQ(button->text(), QString());
                EXPECT_FALSE(button->icon().isNull());
            }},
        {R"(<animatedElement action="play"/>)",
            [](QWidget* base, QWidget* empty) {
                // The action "play" alone does not make this element a widget, whereas a text that
                // is merely not null does.
                EXPECT_EQ(base, nullptr);
                EXPECT_TRUE(qobject_cast<VYX_InterativeAnimatedElement*>(empty));
            }},
        {R"(<lineedit/>)",
            [](QWidget* base, QWidget* empty) {
                // Neither localizer changes a field the element says nothing about.
                for (QWidget* widget : {base, empty}) {
                    auto* edit = qobject_cast<VYX_LineEdit*>(widget);
                    ASSERT_TRUE(edit);
                    // Compared with a fresh QLineEdit, so the test does not depend on the values
                    // Qt uses as defaults.
                    EXPECT_EQ(edit->maxLength(), QLineEdit().maxLength());
                    EXPECT_EQ(edit->alignment(), QLineEdit().alignment());
                }
            }},
        {R"(<lineedit align="center" maxlength="12"/>)",
            [](QWidget* base, QWidget* empty) {
                for (QWidget* widget : {base, empty}) {
                    auto* edit = qobject_cast<VYX_LineEdit*>(widget);
                    ASSERT_TRUE(edit);
                    EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
                    EXPECT_EQ(edit->maxLength(), 12);
                }
            }},
        {R"(<lineedit align="middle"/>)",
            [](QWidget* base, QWidget*) { EXPECT_EQ(qobject_cast<VYX_LineEdit*>(base)->alignment(), Qt::AlignRight); }},
        {R"(<slider min="10" orientation="horizontal"/>)",
            [](QWidget* base, QWidget*) {
                auto* slider = qobject_cast<QSlider*>(base);
                ASSERT_TRUE(slider);
                // The word "horizontal" is not recognised and leaves the slider vertical; the next
                // case uses "hor", which is.
                EXPECT_EQ(slider->orientation(), Qt::Vertical);
                // With a minimum of 10 and no maximum the range closes to 10..10, which leaves 10
                // as the one possible value.
                EXPECT_EQ(slider->maximum(), 10);
                EXPECT_EQ(slider->value(), 10);
                EXPECT_EQ(slider->pageStep(), slider->singleStep());
            }},
        {R"(<slider orientation="hor" min="-5" max="5" pos="2" step="3"/>)",
            [](QWidget* base, QWidget*) {
                auto* slider = qobject_cast<QSlider*>(base);
                ASSERT_TRUE(slider);
                EXPECT_EQ(slider->orientation(), Qt::Horizontal);
                EXPECT_EQ(slider->value(), 2);
                // The step of 3 also sets the distance between the tick marks.
                EXPECT_EQ(slider->tickInterval(), 3);
            }},
        {R"(<stack name="pages"><!-- first --><text value="one"/><gizmo/><text value="two"/></stack>)",
            [](QWidget* base, QWidget*) {
                auto* stack = qobject_cast<QStackedWidget*>(base);
                ASSERT_TRUE(stack);
                // The stack has four child nodes, but the XML comment and the unknown "gizmo" add
                // no page.
                EXPECT_EQ(stack->count(), 2);
                EXPECT_EQ(qobject_cast<QLabel*>(stack->currentWidget())->text(), QStringLiteral("one"));
            }},
        {R"(<buttongroup><layout><row><col><button name="x" text="x" toggle="true"/></col>
            <col><button name="y" text="y" toggle="true"/></col></row></layout></buttongroup>)",
            [](QWidget* base, QWidget*) {
                auto* group = qobject_cast<VYX_QButtonGroup*>(base);
                ASSERT_TRUE(group);
                EXPECT_TRUE(group->isExclusive());
                ASSERT_EQ(group->buttons()->buttons().size(), 2);
                // The buttons are checked in turn to show that exclusiveness works and is not just
                // reported: checking the second must release the first. Both have toggle="true",
                // without which setChecked would do nothing.
                group->buttons()->button(0)->setChecked(true);
                group->buttons()->button(1)->setChecked(true);
                EXPECT_FALSE(group->buttons()->button(0)->isChecked());
            }},
        {R"(<listbox hscrollbar="false" minwidth="-5" fixedwidth="0" maxheight="40" tooltip="tip"/>)",
            [](QWidget* base, QWidget*) {
                auto* list = qobject_cast<VYX_QListBox*>(base);
                ASSERT_TRUE(list);
                EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                // The element does not mention the vertical bar, so it keeps Qt's default policy.
                EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
                // The minimum of -5 and the fixed width of 0 are not positive and are skipped, so
                // Qt's own limits of 0 and QWIDGETSIZE_MAX remain. The maximum height of 40 does
                // apply.
                EXPECT_EQ(list->minimumWidth(), 0);
                EXPECT_EQ(list->maximumWidth(), QWIDGETSIZE_MAX);
                EXPECT_EQ(list->maximumHeight(), 40);
                EXPECT_EQ(list->toolTip(), QStringLiteral("tip"));
            }},
        {R"(<text value="hello" bold="True" backgroundimage="n.png" backgroundcolor="#00ff00"/>)",
            [](QWidget* base, QWidget*) {
                auto* label = qobject_cast<QLabel*>(base);
                ASSERT_TRUE(label);
                EXPECT_EQ(label->text(), QStringLiteral("hello"));
                // The comparison is case-sensitive, so "True" does not make the font bold.
                EXPECT_FALSE(label->font().bold());
                EXPECT_TRUE(label->autoFillBackground());
                // The image, not the colour, fills the background.
                EXPECT_FALSE(label->palette().brush(label->backgroundRole()).texture().isNull());
            }},
    };
    for (const BuilderCase& test : cases) {
        SCOPED_TRACE(test.element);
        // The localizer is looked up while a view is built, so each one is registered just before
        // the view that is to use it.
        VYX_Localizer::Register(new VYX_Localizer);
        BuiltView base;
        // Written before the build, into the folder that the view's relative paths resolve
        // against. Each view has its own folder and needs its own copy.
        vyx::test::WritePng(base.folder.path(), QStringLiteral("n.png"), 6, 6, Qt::blue);
        QWidget* baseWidget = BuildOne(base, test.element);
        VYX_Localizer::Register(new EmptyTextLocalizer);
        BuiltView empty;
        vyx::test::WritePng(empty.folder.path(), QStringLiteral("n.png"), 6, 6, Qt::blue);
        QWidget* emptyWidget = BuildOne(empty, test.element);
        // Both views are still in scope here, so the two widgets are alive while they are checked.
        test.check(baseWidget, emptyWidget);
    }
    // Puts the base localizer back, as the registration would otherwise carry over into tests that
    // run later in the same process.
    VYX_Localizer::Register(new VYX_Localizer);
}

TEST(BuilderFactory, SlotsActionsAndTheUsedActionRecord)
{
    vyx::test::EnsureApplication();
    Actions actions;
    BuiltView view;
    auto* owner = new VYX_TestOwner;
    // The view builds into this owner, so it has to be in place before the build for the "slot"
    // attributes to find OnPlay() and OnTab(int).
    view.widget.reset(owner);
    // The record outlives a single test, so entries left by earlier views must go before the count
    // below.
    VYX_BuilderFactory::clearActionUsed();
    // The raw string uses the delimiter x because the XML contains a closing bracket followed by a
    // quote, in "OnPlay()", which would end a plain raw string.
    ASSERT_TRUE(view.build(R"x(<layout><row><col><button name="go" text="Go" slot="OnPlay()"/></col>
        <col><tabbar slot="OnTab(int)"><tab text="a"/><tab text="b"/><!-- c --><item text="x"/><tab text="c"/>
        </tabbar></col><col><toolbutton name="tool" action="paint"/></col>
        <col><button name="played" action="play"/></col></row></layout>)x"));

    QTest::mouseClick(view.child("go"), Qt::LeftButton);
    EXPECT_EQ(owner->played, 1);
    // The tab bar has no name in the XML, so it is found by its cell: row 0, column 1.
    auto* tabs = qobject_cast<QTabBar*>(view.grid()->itemAtPosition(0, 1)->widget());
    ASSERT_TRUE(tabs);
    // Of the five child nodes the XML comment and the "item" are skipped, which leaves a, b and c.
    EXPECT_EQ(tabs->count(), 3);
    // The window gets a size and is shown before the click, so that the layout has run and tabRect
    // gives the tab's real place.
    owner->resize(400, 100);
    owner->show();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // Index 0 was already reported when the first tab was added, so 1 can come from the click
    // alone.
    EXPECT_EQ(owner->selectedTab, 1);

    int triggered = 0;
    QObject::connect(&actions.play, &QAction::triggered, [&] { ++triggered; });
    // The button has no slot of its own; the click has to reach the bound action.
    QTest::mouseClick(view.child("played"), Qt::LeftButton);
    EXPECT_EQ(triggered, 1);

    std::map<QString, std::pair<const QAction*, QWidget*>> used;
    VYX_BuilderFactory::getActionUsed(used);
    // The tool button uses "paint" and the last button "play". The button "go" has no action and
    // leaves no entry.
    ASSERT_EQ(used.size(), 2u);
    EXPECT_EQ(used[QStringLiteral("paint")].first, &actions.paint);
    EXPECT_EQ(used[QStringLiteral("paint")].second, view.child("tool"));
    // Reading the record also empties it, so a second read into a new map finds nothing.
    std::map<QString, std::pair<const QAction*, QWidget*>> again;
    VYX_BuilderFactory::getActionUsed(again);
    EXPECT_TRUE(again.empty());

    // Unknown ids are not recorded; a null widget removes a record; a
    // widget destroyed since is left out.
    QWidget* loose = new QWidget;
    VYX_BuilderFactory::setActionUsed(QStringLiteral("nothing"), loose);
    VYX_BuilderFactory::setActionUsed(QStringLiteral("play"), loose);
    VYX_BuilderFactory::setActionUsed(QStringLiteral("paint"), loose);
    VYX_BuilderFactory::setActionUsed(QStringLiteral("play"), nullptr);
    // "nothing" was refused and "play" has just been removed, so "paint" is the one entry left,
    // and its widget goes here. The next read must therefore come back empty.
    delete loose;
    VYX_BuilderFactory::getActionUsed(again);
    EXPECT_TRUE(again.empty());

    // A null id and an unknown id are both answered with null, so callers have to test the result.
    EXPECT_EQ(VYX_BuilderFactory::getAction(QString()), nullptr);
    EXPECT_EQ(VYX_BuilderFactory::getAction(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(VYX_BuilderFactory::getAction(QStringLiteral("play")), &actions.play);

    // The first registration under a name wins.
    VYX_ButtonBuilder other;
    EXPECT_FALSE(VYX_BuilderFactory::registerBuilder(QStringLiteral("button"), &other));
}

TEST(BuilderFactory, ToolButtonsShareTheirImagesWithTheActionOrKeepItsIcon)
{
    vyx::test::EnsureApplication();
    Actions actions;
    BuiltView view;
    // Green, to stand apart from the red icon that the "paint" action starts with.
    vyx::test::WritePng(view.folder.path(), QStringLiteral("tool.png"), 5, 5, Qt::green);
    ASSERT_TRUE(view.build(R"(<layout><row><col><toolbutton name="plain" action="play"/></col>
        <col><toolbutton name="painted" action="paint" image="tool.png"/></col></row></layout>)"));
    // The view's image replaces the action's icon wherever the action shows.
    EXPECT_EQ(actions.paint.icon().pixmap(5, 5).toImage().pixelColor(2, 2), QColor(Qt::green));

    auto* plain = qobject_cast<VYX_ToolButton*>(view.child("plain"));
    ASSERT_TRUE(plain);
    QPixmap blue(8, 8);
    blue.fill(Qt::blue);
    // "play" had no icon until now. The second view is built after this line because a tool button
    // saves its action's icon at build time.
    actions.play.setIcon(QIcon(blue));
    BuiltView second;
    ASSERT_TRUE(second.build(R"(<layout><row><col><toolbutton name="plain" action="play"/></col></row></layout>)"));
    auto* button = qobject_cast<VYX_ToolButton*>(second.child("plain"));
    ASSERT_TRUE(button);
    second.widget->show();
    // The events are sent directly, so the test does not depend on where the real pointer is.
    // Entering replaces the shown icon with its Active pixmap, and leaving brings back the saved
    // one.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(button, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Without images of its own it still shows its action's icon once the
    // pointer has left.
    EXPECT_FALSE(button->icon().isNull());
    // Blue proves that the saved icon is the action's own and not an empty one built from the
    // absent image attributes.
    EXPECT_EQ(button->icon().pixmap(8, 8).toImage().pixelColor(3, 3), QColor(Qt::blue));
}

TEST(BuilderFactory, PaletteToolButtonFollowsItsActionAndNamesItsShortcut)
{
    vyx::test::EnsureApplication();
    Actions actions;
    // The letter P also occurs in "Paint", which must not count as the tip already naming the key.
    actions.paint.setShortcut(QKeySequence(QStringLiteral("P")));
    // This tip carries its shortcut in brackets already and must not get it twice. "paint" sets no
    // tip, so Qt derives one from its text.
    actions.play.setToolTip(QStringLiteral("Play (Space)"));
    actions.play.setShortcut(QKeySequence(QStringLiteral("Space")));
    BuiltView view;
    ASSERT_TRUE(view.build(R"(<layout><row><col><toolbutton name="paint" action="paint" iconsize="24" fixedwidth="34"
        fixedheight="34"/></col><col><toolbutton name="play" action="play"/></col></row></layout>)"));
    auto* paint = qobject_cast<VYX_ToolButton*>(view.child("paint"));
    auto* play = qobject_cast<VYX_ToolButton*>(view.child("play"));
    ASSERT_TRUE(paint && play);
    // The icon takes "iconsize" and not the 34 by 34 of the button, which would be used without
    // that attribute.
    EXPECT_EQ(paint->iconSize(), QSize(24, 24));
    EXPECT_EQ(paint->size(), QSize(34, 34));
    // The element says nothing about toggling; the check state comes with the default action.
    EXPECT_TRUE(paint->isCheckable());

    struct TipCase
    {
        VYX_ToolButton* button;
        const char* expected;
    };
    // A name holding the key's letter still gets the key; a tip that
    // already names its shortcut is left as it is.
    for (const TipCase& tip : {TipCase {paint, "Paint (P)"}, TipCase {play, "Play (Space)"}})
        EXPECT_EQ(tip.button->toolTipText(), QString::fromLatin1(tip.expected));
    view.widget->show();
    // Sending the help event runs the button's own event handler, so the text actually displayed
    // is checked and not just the one toolTipText returns.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), paint->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(paint, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Paint (P)"));
    // The shortcut the user gives later shows at once.
    actions.paint.setShortcut(QKeySequence(QStringLiteral("Shift+P")));
    EXPECT_EQ(paint->toolTipText(), QStringLiteral("Paint (Shift+P)"));
    actions.paint.setShortcut(QKeySequence());
    // Without a shortcut the brackets disappear as well.
    EXPECT_EQ(paint->toolTipText(), QStringLiteral("Paint"));

    // The action's check state drives the button, and a click runs the action.
    actions.paint.setChecked(true);
    EXPECT_TRUE(paint->isChecked());
    actions.paint.setChecked(false);
    EXPECT_FALSE(paint->isChecked());
    int triggered = 0;
    QObject::connect(&actions.paint, &QAction::triggered, [&] { ++triggered; });
    QTest::mouseClick(paint, Qt::LeftButton);
    // One click must run the action once, not a second time because of its check state.
    EXPECT_EQ(triggered, 1);
    actions.paint.setEnabled(false);
    EXPECT_FALSE(paint->isEnabled());
}

TEST(BuilderFactory, ParseRefusesMissingPiecesAndResolvesPathsAgainstTheViewFolder)
{
    vyx::test::EnsureApplication();
    QWidget widget;
    // Kept to show that parsing leaves the process's current directory alone, although paths are
    // resolved against the view's folder.
    const QString before = QDir::currentPath();
    EXPECT_FALSE(VYX_View(&widget, &widget).parse(QString()));
    // The file name does not matter in this call and the next: a missing owner or container is
    // refused before any file is opened.
    EXPECT_FALSE(VYX_View(nullptr, &widget).parse(QStringLiteral("view.xml")));
    EXPECT_FALSE(VYX_View(&widget, nullptr).parse(QStringLiteral("view.xml")));
    EXPECT_FALSE(VYX_View(&widget, &widget).parse(QStringLiteral("/no/such/view.xml")));
    EXPECT_EQ(QDir::currentPath(), before);

    BuiltView childless;
    EXPECT_FALSE(childless.build(""));

    // "active" and "over" are used as written, next to the view file,
    // whatever the current directory is.
    BuiltView view;
    QDir(vyx::test::ToQString(view.folder.path())).mkpath(QStringLiteral("img"));
    // Three colours tell the attributes apart in the checks below: red for "image", green for
    // "active" and blue for "over".
    vyx::test::WritePng(view.folder.path() / "img", QStringLiteral("n.png"), 4, 4, Qt::red);
    vyx::test::WritePng(view.folder.path() / "img", QStringLiteral("a.png"), 4, 4, Qt::green);
    vyx::test::WritePng(view.folder.path() / "img", QStringLiteral("o.png"), 4, 4, Qt::blue);
    QDir(vyx::test::ToQString(view.folder.path())).mkpath(QStringLiteral("images"));
    // For the button with svg="1", whose XML gives a text but no path to a picture.
    vyx::test::WriteFile(view.folder.path() / "images", QStringLiteral("bubbles.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4"/></svg>)");
    ASSERT_TRUE(view.build(R"(<layout backgroundimage="img/n.png"><row><col>
        <button name="b" image="img/n.png" active="img/a.png" over="img/o.png" toggle="true"/></col>
        <col><button name="svg" svg="1" text="Bubbles"/></col></row></layout>)"));
    auto* svg = qobject_cast<VYX_SVGButton*>(view.child("svg"));
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->renderer()->isValid());
    // The background image stands on the layout element, so it has to reach the widget that the
    // view is built into.
    EXPECT_TRUE(view.widget->autoFillBackground());
    auto* button = qobject_cast<VYX_Button*>(view.child("b"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->normalImage().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(button->activeImage().toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(button->overImage().toImage().pixelColor(0, 0), QColor(Qt::blue));

    // Checking shows the active image; the pointer passing over a checked
    // button keeps it.
    button->setChecked(true);
    EXPECT_EQ(button->icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::green));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The pointer enters while the button is checked, so the green image must stay. The button
    // still has to remember that the pointer is over it.
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::green));
    button->setChecked(false);
    // No leave event was sent, so after unchecking the button shows the blue "over" image and not
    // the red normal one.
    EXPECT_EQ(button->icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::blue));
}
