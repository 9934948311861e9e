/*
 * Checks how views get their texts, files and actions from a temporary resource folder. The
 * fixture points PELLAR_RESOURCES at that folder and writes the string tables before a test body
 * runs, so the localizer finds known data. The view test ties an XML button to an action whose
 * target counts update calls: an idle-time pass must reach the counter while the button exists and
 * no longer once it is deleted.
 */
#include "GUT_Action.h"
#include "GUT_ActionTargetList.h"
#include "GUT_CmdUI.h"
#include "GUT_IdleTimeValidator.h"
#include "GUT_NullTarget.h"
#include "KUI_Localizer.h"
#include "KUI_ViewParser.h"
#include "TestTempDir.h"
#include "UI_Accelerators.h"
#include "UT_SkinsManager.h"
#include "VYX_BuilderFactory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Built on the first call and shared afterwards; it is not deleted. QApplication keeps referring
// to argc and argv for its whole life, which is why they are static.
QApplication* Application()
{
    static int argc = 1;
    static char name[] = "PellarApp_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* s_application = [] {
        auto* application = new QApplication(argc, argv);
        GUT_NullTarget::Init();
        return application;
    }();
    return s_application;
}

class Counter : public QObject
{
    Q_OBJECT

public:
    Counter()
    {
        // The name comes before the registration because the action below addresses its target as
        // "counter".
        setObjectName(QStringLiteral("counter"));
        GUT_ActionTargetList::RegisterTarget(this);
    }
    int m_updates = 0;

public Q_SLOTS:
    void OnGo() { }
    void OnUpdateGo(GUT_CmdUI*) { ++m_updates; }
};

class ViewAdapters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application();
        m_root = QString::fromStdString(m_temp.path().string());
        setenv("PELLAR_RESOURCES", m_root.toLocal8Bit().constData(), 1);
        Write(QStringLiteral("Strings/Localizable.json"), R"({"IDS_GO": "&Go && on"})");
        Write(QStringLiteral("Strings/UI_HelpStrings.json"), R"({"HELP": "Help text"})");
    }
    void TearDown() override { unsetenv("PELLAR_RESOURCES"); }

    // QFile does not create folders, so the parent is made first: "Strings/Localizable.json"
    // creates Strings under the root. The file is closed on return, so its bytes can be read at
    // once.
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = m_root + QLatin1Char('/') + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    pellar::test::TestTempDir m_temp;
    QString m_root;
};

TEST_F(ViewAdapters, LocalizerTextsAndFiles)
{
    KUI_Localizer localizer;
    // Each '&' is dropped, the doubled one too, so "&Go && on" keeps the two spaces around the
    // pair. An unknown key comes back as its own text, stripped the same way.
    EXPECT_EQ(localizer.GetString(QStringLiteral("IDS_GO")), QStringLiteral("Go  on"));
    EXPECT_EQ(localizer.GetString(QStringLiteral("IDS_&MISSING")), QStringLiteral("IDS_MISSING"));
    EXPECT_EQ(localizer.GetHelpString(QStringLiteral("HELP")), QStringLiteral("Help text"));

    Write(QStringLiteral("Styles/Classic.skin/info.xml"), "<def-skin/>");
    Write(QStringLiteral("Styles/Classic.skin/pic.png"), "x");
    UT_SkinsManager::GetInstance()->GetLocalizedSkins();
    UT_SkinsManager::GetInstance()->SetCurrentLocale(UT_String(u"Classic.skin"), UT_String(u"en"));
    EXPECT_EQ(
        localizer.GetResourcePath(QStringLiteral("pic.png")), m_root + QStringLiteral("/Styles/Classic.skin//pic.png"));
    EXPECT_EQ(localizer.GetResourcePath(QStringLiteral("gone.png")), QStringLiteral("gone.png"));
    EXPECT_EQ(localizer.GetResourcePath(QString()), QString());
}

TEST_F(ViewAdapters, ViewButtonsValidateTheirActionsAtIdleTimeUntilTheyGo)
{
    Counter counter;
    QObject actions;
    UI_Accelerators table;
    auto* go = new GUT_Action(QStringLiteral("Go"), QKeySequence(), &actions, "go");
    // The leading 1 is the code Qt's SLOT() macro puts before a slot's signature.
    go->Connect(GUT_ActionTarget("counter"), "1OnGo()");
    table.Add(QStringLiteral("go"), UI_Accelerators::kGlobal, QString(), QString(), go);
    VYX_BuilderFactory::registerBuilders();
    // Known to the views but not to the shortcut table: built, not connected.
    QAction extra;
    std::map<QString, const QAction*> known = table.GetSimpleActionMap();
    known[QStringLiteral("extra")] = &extra;
    VYX_BuilderFactory::setActions(known);
    KUI_ViewParser::SetActionTable(&table);
    Write(QStringLiteral("view.xml"),
        R"(<view><layout><row><col><button name="b" action="go"/></col><col><button name="c" action="extra"/></col></row></layout></view>)");

    QWidget owner;
    KUI_ViewParser parser(&owner, &owner);
    ASSERT_TRUE(parser.parse(m_root + QStringLiteral("/view.xml")));
    QWidget* button = owner.findChild<QWidget*>(QStringLiteral("b"));
    ASSERT_TRUE(button);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_GE(counter.m_updates, 1);

    // With the button gone a further pass must leave the count as it was, though the action and
    // its target still live.
    delete button;
    const int before = counter.m_updates;
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(counter.m_updates, before);
    // The table is a local of this test, so the parser's shared pointer to it is cleared before it
    // goes out of scope.
    KUI_ViewParser::SetActionTable(nullptr);
}

} // namespace

#include "KUI_ViewAdaptersTest.moc"
