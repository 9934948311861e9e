/*
 * Checks the loaders that turn XML definition files into actions, menus and tool bars. The fixture
 * writes small string tables and definition files into a resource tree, and the action loader
 * fills m_table, which the menu and tool bar loaders then use to resolve action names; actions
 * therefore have to be loaded first. For malformed input, tables of XML and expected text are run
 * through ExpectErrors, which compares the message of the thrown std::runtime_error in full. The
 * other tests inspect the built objects, including what the platform and product filters leave
 * out.
 */
#include "GUT_Action.h"
#include "GUT_PopupMenu.h"
#include "RM_GuiResource.h"
#include "RM_TestSupport.h"
#include "UI_Accelerators.h"
#include "UI_CarbonToolBar.h"
#include "UT_ConfigKeys.h"

#include <QMenuBar>

#include <stdexcept>

namespace {

// A product whose actions carry no tool tips or what's-this texts.
class NoHelpConfig : public UT_Config
{
public:
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        // Switches the help texts off before CheckConfigs runs, so the check sees the final value.
        SetConfig(UT_ConfigKey::kActionHelpTexts, false);
        CheckConfigs();
    }
};

// Fixture for the definition file tests. It supplies the string tables the loaders translate from,
// an action table with a parent object, and helpers that capture loader errors. The XML used by a
// test is written by the test itself, so a loader call must come after the matching Write.
class DefinitionFiles : public rmtest::ResourceTree
{
protected:
    void SetUp() override
    {
        ResourceTree::SetUp();
        // The ampersands are mnemonic marks; the tests expect "&New" to come out as "New" in an
        // action's text and "&File" as "File" in a menu title.
        Write(QStringLiteral("Strings/Localizable.json"),
            R"({"IDS_NEW": "&New", "IDS_FILE": "&File", "IDS_RECENT": "Recent Files", "IDS_INLINE": "Inline"})");
        Write(QStringLiteral("Strings/UI_HelpStrings.json"), R"({"HELP_NEW": "Makes a project"})");
        // Category names and help texts come from string files of their own, apart from the labels
        // above.
        Write(QStringLiteral("Strings/UI_Strings.json"), R"({"CAT_FILE": "File commands"})");
    }

    // Loads an action file whose mode body is `body`.
    void LoadActions(const QByteArray& body)
    {
        // The body is wrapped in the global mode and one category, so callers pass action elements
        // alone. Results collect in m_table, and m_parent becomes the QObject parent of the
        // actions.
        Write(QStringLiteral("actions.xml"),
            "<action-def><mode id=\"global\"><category text=\"CAT_FILE\">" + body + "</category></mode></action-def>");
        RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), m_table, &m_parent);
    }

    // Joins the text to itself the given number of times; zero gives an empty string.
    static std::string Repeat(const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    }

    // One malformed definition and the full message it must produce.
    struct ErrorCase
    {
        // Null: no file at all.
        const char* xml;
        std::string error;
    };

    // Each case's file read by `load` fails with exactly its text.
    template <std::size_t N, class Load> void ExpectErrors(const ErrorCase (&cases)[N], Load load)
    {
        for (const ErrorCase& c : cases) {
            // The same file name serves each case, so the previous case's file is removed first.
            // Without this the null case would read leftover XML instead of finding no file.
            QFile::remove(Path(QStringLiteral("bad.xml")));
            if (c.xml)
                Write(QStringLiteral("bad.xml"), c.xml);
            // The XML is printed on a mismatch because the message alone would not tell which row
            // of the table failed.
            EXPECT_EQ(ErrorOf([&] { load(UT_String(u"bad.xml")); }), c.error) << (c.xml ? c.xml : "(no file)");
        }
    }

    // Runs the loader and returns the text of the std::runtime_error it throws, or "no error" when
    // it returns normally, so a missing error shows up as a plain string mismatch. Exceptions of
    // other types pass through to the test framework.
    static std::string ErrorOf(const std::function<void()>& load)
    {
        try {
            load();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no error";
    }

    // Members are destroyed in reverse order, so the table goes before the object that is parent
    // to the actions it lists.
    QObject m_parent;
    UI_Accelerators m_table;
};

TEST_F(DefinitionFiles, ActionFileErrors)
{
    // The rows move inwards from the file to the root, mode, category and action. Mode ids are
    // matched with their case, so 'Global' is refused where 'global' is accepted, and an action
    // needs an id, a slot and a text. A category without text gives the same message as a mode
    // without id.
    const ErrorCase cases[] = {
        {nullptr, "cannot open action definition file"},
        {"<action-def>", "error while parsing action definition file"},
        {"<menu-def/>", "error while parsing action definition file, invalid root element"},
        {"<action-def><category/></action-def>", "error while parsing action definition file, invalid element"},
        {"<action-def><mode/></action-def>", "error while parsing action definition file, mode with no id"},
        {"<action-def><mode id='other'><category/></mode></action-def>",
            "error while parsing action definition file, mode with no id"},
        {"<action-def><mode id='Global'/></action-def>",
            "error while parsing action definition file, mode with invalid id"},
        {"<action-def><mode id='other'><action/></mode></action-def>",
            "error while parsing menu definition file, invalid element"},
        {"<action-def><mode id='other'><category text='c'><mode/></category></mode></action-def>",
            "error while parsing menu definition file, invalid element"},
        {"<action-def><mode id='other'><category text='c'><action text='t' slot='s()'/></category></mode></action-def>",
            "action with no id"},
        {"<action-def><mode id='other'><category text='c'><action id='a' text='t'/></category></mode></action-def>",
            "action with no slot"},
        {"<action-def><mode id='other'><category text='c'><action id='a' slot='s()'/></category></mode></action-def>",
            "action with no text"},
    };
    ExpectErrors(cases, [&](const UT_String& file) { RM_GuiResource::RM_LoadActions(file, m_table, &m_parent); });
}

TEST_F(DefinitionFiles, PlatformAndProductFilter)
{
    // The filters must act before an element is validated. The mode 'bogus' has an invalid id and
    // the element bogus an unknown name, and either would raise an error if it were not skipped
    // for its platform or product first.
    Write(QStringLiteral("actions.xml"),
        "<action-def>"
        "<mode id='bogus' platform='win'><category/></mode>"
        "<mode id='other'><category text='CAT_FILE'>"
        "<action id='mac' text='IDS_NEW' slot='OnNew()' platform='macos'/>"
        "<action id='linux' text='IDS_NEW' slot='OnNew()' platform='linux'/>"
        "<action id='full' text='IDS_NEW' slot='OnNew()' product='full'/>"
        "<action id='lite' text='IDS_NEW' slot='OnNew()' product='lite'/>"
        "<action id='plain' text='IDS_NEW' slot='OnNew()'/>"
        "<bogus product='lite'/>"
        "</category></mode></action-def>");
    RM_GuiResource::RM_LoadActions(UT_String(u"actions.xml"), m_table, &m_parent);
    // The expected results are for a macOS build of the full product: 'macos' and 'full' are kept,
    // 'linux' and 'lite' dropped, and an action with neither attribute stays.
    for (const auto& [id, kept] :
        {std::pair {"mac", true}, {"linux", false}, {"full", true}, {"lite", false}, {"plain", true}})
        EXPECT_EQ(m_table.GetAction(QString::fromLatin1(id)) != nullptr, kept) << id;
    UI_Accelerators::Mode mode;
    ASSERT_TRUE(m_table.GetActionMode(QStringLiteral("plain"), mode));
    EXPECT_EQ(mode, UI_Accelerators::kOther);
}

TEST_F(DefinitionFiles, ActionAttributes)
{
    LoadActions(
        "<action id='comma' text='IDS_NEW' slot='OnA()' accel=','/>"
        "<action id='new' text='IDS_NEW' slot='OnNew()' accel='Ctrl+N' toggle='true' short-desc='HELP_NEW' "
        "long-desc='HELP_NEW' whatsthis='HELP_NEW'/>"
        "<action id='capital' text='IDS_NEW' slot='OnB()' toggle='True' short-desc='NO_TIP' long-desc='NO_LONG'/>"
        "<action id='bare' text='IDS_NEW' slot='OnC()'/>");
    GUT_Action* comma = m_table.GetAction(QStringLiteral("comma"));
    ASSERT_TRUE(comma);
    // A comma also separates the strokes in the text form of a key sequence, so a lone one must
    // still come out as the comma key.
    EXPECT_EQ(comma->accel(), QKeySequence(Qt::Key_Comma));

    GUT_Action* action = m_table.GetAction(QStringLiteral("new"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("New"));
    EXPECT_EQ(action->accel(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(action->isToggleAction());
    EXPECT_EQ(action->toolTip(), QStringLiteral("Makes a project"));
    EXPECT_EQ(action->whatsThis(), QStringLiteral("Makes a project"));
    // The leading "1" is the code that Qt's SLOT() macro puts before a signature; string-based
    // connections need it.
    EXPECT_EQ(action->GetSlot(), "1OnNew()");
    EXPECT_EQ(action->parent(), &m_parent);
    QString description;
    ASSERT_TRUE(m_table.GetActionDescription(QStringLiteral("new"), description));
    EXPECT_EQ(description, QStringLiteral("Makes a project"));
    EXPECT_EQ(m_table.GetActionInfo(QStringLiteral("new"))->m_category, QStringLiteral("File commands"));

    // The toggle value is matched with its case, so "True" does not make a toggle action. Help
    // keys without a translation are shown as they stand.
    GUT_Action* capital = m_table.GetAction(QStringLiteral("capital"));
    EXPECT_FALSE(capital->isToggleAction());
    EXPECT_EQ(capital->toolTip(), QStringLiteral("NO_TIP"));
    EXPECT_EQ(capital->GetQAction()->statusTip(), QStringLiteral("NO_LONG"));
    ASSERT_TRUE(m_table.GetActionDescription(QStringLiteral("capital"), description));
    // The description falls back to the action's text when its help keys have no translation,
    // while an action with no help attributes at all gets an empty description.
    EXPECT_EQ(description, QStringLiteral("New"));
    ASSERT_TRUE(m_table.GetActionDescription(QStringLiteral("bare"), description));
    EXPECT_TRUE(description.isEmpty());
}

TEST_F(DefinitionFiles, TipsOnlyForProductsWithActionHelp)
{
    // The configuration has to be registered before the load, since the tips are decided while the
    // action is made. It is taken out again before the checks, so these look at what the load left
    // behind.
    UT_Config::Register(new NoHelpConfig);
    LoadActions("<action id='new' text='IDS_NEW' slot='OnNew()' short-desc='HELP_NEW' long-desc='HELP_NEW' "
                "whatsthis='HELP_NEW'/>");
    UT_Config::Register(nullptr);
    GUT_Action* action = m_table.GetAction(QStringLiteral("new"));
    ASSERT_TRUE(action);
    // QAction answers with a text of its own when no tool tip was set, so either an empty tip or
    // one equal to the action's text means that none was given.
    EXPECT_TRUE(action->toolTip().isEmpty() || action->toolTip() == action->text());
    EXPECT_TRUE(action->whatsThis().isEmpty());
    // The switch covers tool tips and what's-this texts; the status tip from long-desc is still
    // filled in.
    EXPECT_EQ(action->GetQAction()->statusTip(), QStringLiteral("Makes a project"));
}

TEST_F(DefinitionFiles, MenuFileErrors)
{
    // The action 'win' is filtered out here and never reaches the table. That is why the menu case
    // below that names it fails as an undefined action, although it is written in the action file.
    LoadActions("<action id='new' text='IDS_NEW' slot='OnNew()' platform='macos'/>"
                "<action id='win' text='IDS_NEW' slot='OnNew()' platform='windows'/>");
    const ErrorCase cases[] = {
        {nullptr, "cannot open menu definition file"},
        {"<menu-def", "error while parsing menu definition file"},
        {"<action-def/>", "error while parsing menu definition file, invalid root element"},
        {"<menu-def><element/></menu-def>", "error while parsing menu definition file, invalid element"},
        {"<menu-def><menu/></menu-def>", "menu with no text"},
        {"<menu-def><menu text='IDS_FILE'><menu/></menu></menu-def>", "menu with no text"},
        {"<menu-def><menu text='IDS_FILE'><element action='win'/></menu></menu-def>",
            "menu element with undefined action \"win\""},
        {"<menu-def><menu text='IDS_FILE'><element text='IDS_INLINE'/></menu></menu-def>", "action with no slot"},
        {"<menu-def><menu text='IDS_FILE'><element slot='OnX()'/></menu></menu-def>", "action with no text"},
        {"<menu-def><menu text='IDS_FILE'><item/></menu></menu-def>",
            "error while parsing menu definition file, invalid element"},
    };
    // Menus nested past any real use are refused before they are built.
    const std::string deep
        = "<menu-def><menu text='m'>" + Repeat("<menu text='s'>", 100) + Repeat("</menu>", 100) + "</menu></menu-def>";
    QMenuBar bar;
    // One outer menu and 100 inner ones make 101 levels. The tags are properly closed, so the
    // error comes from the depth and not from broken XML.
    Write(QStringLiteral("deep.xml"), QByteArray::fromStdString(deep));
    EXPECT_EQ(ErrorOf([&] { RM_GuiResource::RM_LoadMenus(UT_String(u"deep.xml"), m_table, &bar, nullptr); }),
        "error while parsing menu definition file");
    // So is an element with more attributes than any definition has, which
    // the XML reader alone would take minutes over.
    std::string wide = "<menu-def><menu text='m'";
    // The names a0 to a99999 are all different, because a repeated attribute would already make
    // the XML malformed and give the same message for another reason.
    for (int i = 0; i < 100000; ++i)
        wide += " a" + std::to_string(i) + "='1'";
    Write(QStringLiteral("wide.xml"), QByteArray::fromStdString(wide + "/></menu-def>"));
    EXPECT_EQ(ErrorOf([&] { RM_GuiResource::RM_LoadMenus(UT_String(u"wide.xml"), m_table, &bar, nullptr); }),
        "error while parsing menu definition file");
    ExpectErrors(cases, [&](const UT_String& file) { RM_GuiResource::RM_LoadMenus(file, m_table, &bar, nullptr); });
}

TEST_F(DefinitionFiles, MenuBarIsBuiltAndFoundByTranslatedTitle)
{
    LoadActions("<action id='new' text='IDS_NEW' slot='OnNew()'/>");
    Write(QStringLiteral("menus.xml"),
        "<menu-def><menu text='IDS_FILE'>"
        "<element action='new'/><element action='win' platform='windows'/><separator/>"
        "<element text='IDS_INLINE' slot='OnInline()' accel='Ctrl+I' id='7'/>"
        "<menu text='IDS_RECENT' id='42'><separator/></menu>"
        "</menu><menu text='IDS_OTHER' product='lite'/></menu-def>");
    QMenuBar bar;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> menus;
    RM_GuiResource::RM_LoadMenus(UT_String(u"menus.xml"), m_table, &bar, &menus);
    // The map holds the top-level menus under their untranslated keys. The nested IDS_RECENT is
    // not in it, and IDS_OTHER is dropped by the product filter.
    ASSERT_EQ(menus.size(), 1u);
    GUT_PopupMenu* file = menus[UT_String(u"IDS_FILE")].m_menu;
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), QStringLiteral("File"));
    EXPECT_EQ(file->objectName(), QStringLiteral("IDS_FILE"));
    // Menus are looked up by the title the user sees, nested ones too, while the object name keeps
    // the untranslated key.
    EXPECT_EQ(GUT_PopupMenu::FindItem(&bar, QStringLiteral("File")), file);
    EXPECT_EQ(
        GUT_PopupMenu::FindItem(&bar, QStringLiteral("Recent Files"))->objectName(), QStringLiteral("IDS_RECENT"));
    const QList<QAction*> entries = file->actions();
    // Five entries are written and four remain: the action, the separator, the inline element and
    // the submenu. The 'win' element is skipped by its platform before its action is looked up, or
    // the load would fail on an undefined action.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0], m_table.GetAction(QStringLiteral("new"))->GetQAction());
    EXPECT_TRUE(entries[1]->isSeparator());
    // The accelerator of an inline element is only text after a tab, which Qt draws in the
    // shortcut column. The shortcut itself stays empty, so the key does not trigger the entry
    // through this QAction.
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Inline\tCtrl+I"));
    EXPECT_TRUE(entries[2]->shortcut().isEmpty());
    // The id attribute travels as the action's data, for an inline element (7) as well as for the
    // action that opens a submenu (42).
    EXPECT_EQ(entries[2]->data().toInt(), 7);
    EXPECT_EQ(entries[3]->data().toInt(), 42);
    EXPECT_EQ(bar.actions().size(), 1);

    // Context menus: built under the widget and only reported.
    QWidget window;
    // With a plain widget in place of a menu bar the title stays the untranslated key. The same
    // map is passed again, and its IDS_FILE entry now points to the new menu.
    RM_GuiResource::RM_LoadMenus(UT_String(u"menus.xml"), m_table, &window, &menus);
    EXPECT_EQ(menus[UT_String(u"IDS_FILE")].m_menu->parent(), &window);
    EXPECT_EQ(menus[UT_String(u"IDS_FILE")].m_menu->title(), QStringLiteral("IDS_FILE"));
}

TEST_F(DefinitionFiles, ToolBarFileErrors)
{
    LoadActions("<action id='new' text='IDS_NEW' slot='OnNew()'/>");
    // A file has at most two tool bars in a fixed order: the first lists the allowed elements by
    // action, the second must have the id 'default' and lists elements by name. A second one
    // called 'u' is therefore an invalid element.
    const ErrorCase cases[] = {
        {nullptr, "cannot open toolbar definition file"},
        {"<toolbar-def>", "error while parsing toolbar definition file"},
        {"<menu-def/>", "error while parsing toolbar definition file, invalid root element"},
        {"<toolbar-def><toolbar/></toolbar-def>", "toolbar with no id"},
        {"<toolbar-def><toolbar id='t'/><toolbar id='default'><element/></toolbar></toolbar-def>",
            "default toolbar element with no name"},
        {"<toolbar-def><toolbar id='t'/><toolbar id='u'/></toolbar-def>",
            "error while parsing toolbar definition file, invalid element"},
        {"<toolbar-def><toolbar id='t'><element/></toolbar></toolbar-def>", "toolbar element with no action"},
        {"<toolbar-def><toolbar id='t'><element action='none'/></toolbar></toolbar-def>",
            "toolbar element with undefined action"},
        {"<toolbar-def><toolbar id='t'><group_tool/></toolbar></toolbar-def>", "group_tool with no id"},
        {"<toolbar-def><toolbar id='t'><group_tool id='g'><element/></group_tool></toolbar></toolbar-def>",
            "toolbar element with no action"},
        {"<toolbar-def><toolbar id='t'><button/></toolbar></toolbar-def>",
            "error while parsing menu definition file, invalid element"},
    };
    ExpectErrors(cases, [&](const UT_String& file) {
        // A new bar for each case, so that a tool bar made by one file could not hide what the
        // next one does.
        UI_CarbonToolBar bar(nullptr, "bar");
        // A tool bar is made only from a file read to its end.
        struct Check
        {
            UI_CarbonToolBar& bar;
            // The check sits in a destructor so that it also runs while the loader's exception
            // unwinds the lambda, on its way to ErrorOf. As check is declared after bar, it is
            // destroyed first and the bar is still alive here.
            ~Check() { EXPECT_EQ(bar.GetToolBar(), nullptr); }
        } check {bar};
        RM_GuiResource::RM_LoadToolBars(&bar, file, m_table);
    });
}

TEST_F(DefinitionFiles, ToolBarDefinitionOrderAndFilter)
{
    LoadActions("<action id='new' text='IDS_NEW' slot='OnNew()'/>");
    // The tool bar 'skipped' is filtered out before the order counts, so the first 'default'
    // supplies the allowed elements and the second one the default names. Unknown elements are
    // passed over at the top level, in a group and in the default list.
    Write(QStringLiteral("tb.xml"),
        "<toolbar-def><ignored/>"
        "<toolbar id='skipped' platform='windows'/>"
        "<toolbar id='default'><element action='new' platform='windows'/><element action='new' text='IDS_FILE'/>"
        "<group_tool id='g'><element action='new'/><other/></group_tool><popup id='cams'/></toolbar>"
        "<toolbar id='default'><element name='new'/><unknown/><element name='separator'/><element "
        "name='cams'/></toolbar>"
        "</toolbar-def>");
    UI_CarbonToolBar bar(nullptr, "bar");
    std::vector<std::string> defaults;
    // The result is the id of the tool bar that supplied the allowed elements, not that of the
    // filtered one before it.
    EXPECT_EQ(
        RM_GuiResource::RM_LoadToolBarsInternal(&bar, UT_String(u"tb.xml"), m_table, &defaults), UT_String(u"default"));
    EXPECT_EQ(defaults, (std::vector<std::string> {"new", "separator", "cams"}));
    const auto& allowed = bar.AllowedElements();
    // The four are the plain action, the same action with its own label, the group and the popup;
    // the element for Windows is gone. An identifier may thus occur twice.
    ASSERT_EQ(allowed.size(), 4u);
    EXPECT_EQ(allowed[0].m_identifier, "new");
    EXPECT_TRUE(allowed[0].m_label.empty());
    EXPECT_EQ(allowed[1].m_label, UT_String(u"File"));
    EXPECT_EQ(allowed[2].m_identifier, "g");
    // The group counts its one real action and leaves out the unknown element beside it.
    EXPECT_EQ(allowed[2].m_actions.size(), 1u);
    // The popup 'cams' is allowed by its id alone and brings no actions along.
    EXPECT_TRUE(allowed[3].m_actions.empty());
    // With no bar to fill, the returned id is empty even though the file is valid.
    EXPECT_EQ(RM_GuiResource::RM_LoadToolBarsInternal(nullptr, UT_String(u"tb.xml"), m_table, &defaults), UT_String());
}

} // namespace
