/*
 * Builds a small tool window that restyles the running application. A sheet reaches the
 * application in two ways: loadStyleSheet reads one from the resources and applies it at once,
 * while typed text waits for the Apply button. That button is enabled by a text change and
 * disabled after each apply.
 */
#include "GUI_StyleSheetEditor.h"

#include "RM_CoreResource.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace {

// "QFusionStyle" gives "Fusion"; a class name of another form stays whole.
QString CurrentStyleName()
{
    const QString className = QString::fromLatin1(QApplication::style()->metaObject()->className());
    // The anchored pattern must match the whole class name, and being static it is compiled once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("Q(.*)Style")));
    const QRegularExpressionMatch match = pattern.match(className);
    return match.hasMatch() ? match.captured(1) : className;
}

} // namespace

GUI_StyleSheetEditor::GUI_StyleSheetEditor(QWidget* parent, const char* name)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QString::fromUtf8(name));
    FinishCreate();
}

void GUI_StyleSheetEditor::FinishCreate()
{
    auto* grid = new QGridLayout(this);
    m_styleCombo = new QComboBox(this);
    m_styleSheetCombo = new QComboBox(this);
    m_textEdit = new QPlainTextEdit(this);
    m_applyButton = new QPushButton(QStringLiteral("Apply"), this);
    grid->addWidget(new QLabel(QStringLiteral("Style:"), this), 0, 0);
    grid->addWidget(m_styleCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Style Sheet:"), this), 0, 2);
    grid->addWidget(m_styleSheetCombo, 0, 3);
    grid->addWidget(m_textEdit, 1, 0, 2, 4);
    grid->addWidget(m_applyButton, 3, 3);

    m_styleSheetCombo->addItems({QStringLiteral("Default"), QStringLiteral("Coffee"), QStringLiteral("Pagefold")});
    // textActivated comes from a user's choice and not from setCurrentIndex, so the selections
    // made below call no slot. That is why the first sheet is loaded explicitly at the end.
    connect(m_styleCombo, &QComboBox::textActivated, this, &GUI_StyleSheetEditor::OnStyleComboActivated);
    connect(m_styleSheetCombo, &QComboBox::textActivated, this, &GUI_StyleSheetEditor::OnStyleSheetComboActivated);
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, &GUI_StyleSheetEditor::OnStyleTextEditTextChanged);
    connect(m_applyButton, &QPushButton::clicked, this, &GUI_StyleSheetEditor::OnApplyButtonClicked);

    // Read before the first sheet is loaded, because an application style sheet makes Qt wrap the
    // style in a class of its own.
    const QString current = CurrentStyleName();
    m_styleCombo->addItems(QStyleFactory::keys());
    // findText gives -1 when no key equals the name, which leaves the box without a selection.
    m_styleCombo->setCurrentIndex(m_styleCombo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));

    m_styleSheetCombo->setCurrentIndex(m_styleSheetCombo->findText(QStringLiteral("Coffee")));
    loadStyleSheet(QStringLiteral("Coffee"));
}

void GUI_StyleSheetEditor::loadStyleSheet(const QString& sheetName)
{
    // "Coffee" becomes "Styles/coffee.qss".
    const UT_String name = UT_String(QStringLiteral("Styles/") + sheetName.toLower() + QStringLiteral(".qss"));
    QString text;
    QFile file(RM_CoreResource::RM_GetResourcePath(name).ToQString());
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromLatin1(file.readAll());
    m_textEdit->setPlainText(text);
    // Draws the new text now instead of waiting for the event loop, ahead of restyling the whole
    // application.
    m_textEdit->repaint();
    qApp->setStyleSheet(text);
    // Comes last because setPlainText emits textChanged, whose slot has just enabled the button.
    m_applyButton->setEnabled(false);
}

void GUI_StyleSheetEditor::OnStyleComboActivated(QString styleName)
{
    QApplication::setStyle(styleName);
    m_applyButton->setEnabled(false);
}

void GUI_StyleSheetEditor::OnStyleSheetComboActivated(QString sheetName)
{
    loadStyleSheet(sheetName);
}

void GUI_StyleSheetEditor::OnStyleTextEditTextChanged()
{
    m_applyButton->setEnabled(true);
}

void GUI_StyleSheetEditor::OnApplyButtonClicked()
{
    qApp->setStyleSheet(m_textEdit->toPlainText());
    m_applyButton->setEnabled(false);
}
