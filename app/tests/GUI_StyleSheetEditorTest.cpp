/*
 * Opens a style sheet editor and follows a sheet from its file into the text field and on to the
 * application. Text typed by hand reaches the application through the Apply button, while choosing
 * a sheet in the combo box loads and applies it at once. Style sheet and widget style belong to
 * the whole application, so both have to be put back for the tests that follow.
 */
#include "AppTestSupport.h"

#include "GUI_StyleSheetEditor.h"
#include "RM_CoreResource.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

namespace {

// Gives an empty string when the file can't be opened. The test therefore first asserts that the
// Coffee sheet is not empty, as two failed reads would otherwise compare equal.
QString Sheet(const char* name)
{
    QFile file(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

class StyleSheetEditorTest : public guttest::GuiTest
{
protected:
    void TearDown() override
    {
        // Done here and not in the test, so that it also happens when an ASSERT ends the test
        // early.
        qApp->setStyleSheet(QString());
        GuiTest::TearDown();
    }
};

} // namespace

TEST_F(StyleSheetEditorTest, OpensOnCoffeeAppliedAndEnablesApplyOnlyForUnappliedEdits)
{
    // Taken before the editor exists, as the test later changes the style through the combo box
    // and needs the name to restore it.
    const QString style = QApplication::style()->name();
    GUI_StyleSheetEditor editor(nullptr, "styleSheetEditor");
    editor.resize(520, 360);
    ASSERT_TRUE(guttest::ShowActive(editor));
    EXPECT_TRUE(editor.windowFlags() & Qt::Tool);
    EXPECT_EQ(editor.StyleSheetCombo()->currentText(), QStringLiteral("Coffee"));
    ASSERT_FALSE(Sheet("Styles/coffee.qss").isEmpty());
    EXPECT_EQ(editor.TextEdit()->toPlainText(), Sheet("Styles/coffee.qss"));
    EXPECT_EQ(qApp->styleSheet(), Sheet("Styles/coffee.qss"));
    EXPECT_FALSE(editor.ApplyButton()->isEnabled());
    // The current style ("QFusionStyle" and the like) is selected by its short name.
    EXPECT_EQ(editor.StyleCombo()->currentText().toLower(), style.toLower());
    EXPECT_EQ(editor.StyleCombo()->count(), QStyleFactory::keys().size());
    apptest::ExpectLooksLike(editor, "style_sheet_editor", 0.05);

    // Editing enables Apply; applying gives the text to the application.
    editor.TextEdit()->setFocus();
    editor.TextEdit()->moveCursor(QTextCursor::End);
    // Starts a new line, so the added rule does not run into the last line of the sheet.
    QTest::keyClick(editor.TextEdit(), Qt::Key_Return);
    QTest::keyClicks(editor.TextEdit(), QStringLiteral("QLabel { color: #102030; }"));
    EXPECT_TRUE(editor.ApplyButton()->isEnabled());
    EXPECT_EQ(qApp->styleSheet(), Sheet("Styles/coffee.qss"));
    QTest::mouseClick(editor.ApplyButton(), Qt::LeftButton);
    EXPECT_TRUE(qApp->styleSheet().endsWith(QStringLiteral("QLabel { color: #102030; }")));
    EXPECT_FALSE(editor.ApplyButton()->isEnabled());

    // Choosing a widget style disables Apply without applying the text.
    QTest::keyClicks(editor.TextEdit(), QStringLiteral(" "));
    ASSERT_TRUE(editor.ApplyButton()->isEnabled());
    const QString applied = qApp->styleSheet();
    editor.StyleCombo()->setFocus();
    // At the first entry Up would select nothing new, so the direction depends on the index.
    QTest::keyClick(editor.StyleCombo(), editor.StyleCombo()->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_FALSE(editor.ApplyButton()->isEnabled());
    EXPECT_EQ(qApp->styleSheet(), applied);

    // Choosing Default loads and applies Styles/default.qss.
    editor.StyleSheetCombo()->setFocus();
    QTest::keyClick(editor.StyleSheetCombo(), Qt::Key_Home);
    EXPECT_EQ(editor.StyleSheetCombo()->currentText(), QStringLiteral("Default"));
    // The text is exactly the file's: the edit left unapplied above is dropped.
    EXPECT_EQ(editor.TextEdit()->toPlainText(), Sheet("Styles/default.qss"));
    EXPECT_EQ(qApp->styleSheet(), Sheet("Styles/default.qss"));
    EXPECT_FALSE(editor.ApplyButton()->isEnabled());
    QApplication::setStyle(style);
}
