/*
 * Builds a scanner's settings window from the option descriptors of an open SANE device and writes
 * edits straight back. Rebuild empties the form, asks the device for its option count and lets
 * AddOption make a row for an option that can be shown. A field's signal passes its option index
 * to Write, which queues another Rebuild when the device refused or altered the value. The Scan
 * and Close buttons just call the two functions given to the constructor, and a busy flag holds
 * both back during a scan.
 */
#include "UT_TWAINOptionsDialog.h"

#include "UT_LoadString.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <sane/sane.h>

#include <climits>
#include <vector>

namespace {

QString twainText(const char16_t* id)
{
    return UT_LoadString(UT_String(id), "UT_Strings").ToQString();
}

QString twainOptionText(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

// A SANE fixed-point word has 16 fraction bits, so 98304 stands for 1.5.
double twainNumber(SANE_Value_Type type, SANE_Word word)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

} // namespace

UT_TWAINOptionsDialog::UT_TWAINOptionsDialog(void* device, std::function<void()> scan, std::function<void()> close)
    : m_device(device)
    , m_scan(std::move(scan))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("scannerOptions"));
    setWindowTitle(twainText(u"IDS_SCAN_OPTIONS_TITLE"));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Long entries are cut in their fields, never the fields at the edge.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    m_fields = new QWidget;
    m_form = new QFormLayout(m_fields);
    scroll->setWidget(m_fields);
    auto* buttons = new QDialogButtonBox(this);
    m_scanButton = buttons->addButton(twainText(u"IDS_SCAN_SCAN"), QDialogButtonBox::ActionRole);
    m_scanButton->setObjectName(QStringLiteral("scan"));
    m_closeButton = buttons->addButton(twainText(u"IDS_SCAN_CLOSE"), QDialogButtonBox::RejectRole);
    m_closeButton->setObjectName(QStringLiteral("close"));
    // Return confirms a field; it must not start a scan.
    for (QPushButton* button : {m_scanButton, m_closeButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    layout->addWidget(buttons);
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_scan)
            m_scan();
    });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
    resize(420, 480);
    Rebuild();
}

void UT_TWAINOptionsDialog::SetBusy(bool busy)
{
    m_busy = busy;
    // Disabling the container greys the fields together; those disabled one by one for inactive
    // options stay so when it is enabled again.
    m_fields->setEnabled(!busy);
    m_scanButton->setEnabled(!busy);
    m_closeButton->setEnabled(!busy);
}

// Escape, the Close button and closing the window end up here. QDialog::reject is not called, so
// the window stays open until its owner hides it.
void UT_TWAINOptionsDialog::reject()
{
    if (m_busy)
        return;
    if (m_close)
        m_close();
}

void UT_TWAINOptionsDialog::closeEvent(QCloseEvent* event)
{
    // The source decides when its window goes: closing asks it to.
    event->ignore();
    reject();
}

// removeRow deletes the row's widgets, so this must not run inside a signal of one of them. Option
// 0 holds the option count, itself included: a count of 5 means real options 1 to 4.
void UT_TWAINOptionsDialog::Rebuild()
{
    m_rebuildPending = false;
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    auto* handle = static_cast<SANE_Handle>(m_device);
    SANE_Int count = 0;
    const SANE_Option_Descriptor* first = handle ? sane_get_option_descriptor(handle, 0) : nullptr;
    if (!first || sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return;
    // A device cannot describe more options than this.
    count = std::min<SANE_Int>(count, 1000);
    for (int i = 1; i < count; ++i)
        AddOption(i);
}

// After a refused or rounded value the field shows something the device does not hold, and
// rebuilding reads the real one back. The pending flag folds several writes into one rebuild, and
// the timer is dropped if the dialog is deleted.
bool UT_TWAINOptionsDialog::Write(int index, void* value)
{
    SANE_Int info = 0;
    const SANE_Status status
        = sane_control_option(static_cast<SANE_Handle>(m_device), index, SANE_ACTION_SET_VALUE, value, &info);
    // Other options may have changed with it: build them again once the
    // field's own signal has returned.
    if (status != SANE_STATUS_GOOD || (info & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_INEXACT))) {
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            QTimer::singleShot(0, this, [this] { Rebuild(); });
        }
    }
    return status == SANE_STATUS_GOOD;
}

void UT_TWAINOptionsDialog::AddOption(int index)
{
    auto* handle = static_cast<SANE_Handle>(m_device);
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, index);
    if (!d)
        return;
    const QString title = twainOptionText(d->title);
    if (d->type == SANE_TYPE_GROUP) {
        // The title comes from the driver and is put into rich text, so it is escaped.
        auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
        m_form->addRow(label);
        return;
    }
    // Options the program cannot read are left out, except buttons, which have no value.
    if (!(d->cap & SANE_CAP_SOFT_DETECT) && d->type != SANE_TYPE_BUTTON)
        return;
    const bool enabled = SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
    QWidget* field = nullptr;
    // An option of several words, such as a table, gets no field.
    const bool single = d->size == SANE_Int(sizeof(SANE_Word));
    SANE_Word word = 0;
    // SANE gives no value for an inactive option, so it shows the zero or empty default.
    const bool readable = SANE_OPTION_IS_ACTIVE(d->cap) && (d->cap & SANE_CAP_SOFT_DETECT);

    switch (d->type) {
    case SANE_TYPE_BOOL: {
        if (!single)
            return;
        if (readable)
            sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &word, nullptr);
        auto* box = new QCheckBox;
        // Set before the signal is connected, so that showing the value does not write it back.
        box->setChecked(word != 0);
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
            SANE_Word value = on ? SANE_TRUE : SANE_FALSE;
            Write(index, &value);
        });
        field = box;
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        if (!single)
            return;
        if (readable)
            sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &word, nullptr);
        const SANE_Value_Type type = d->type;
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            auto* list = new QComboBox;
            // Entry 0 of the list is its length: 3, 75, 150, 300 gives three items. The raw word
            // is kept as item data, so a fixed-point value goes back bit for bit instead of
            // through its text.
            const SANE_Word n = std::min<SANE_Word>(d->constraint.word_list[0], 1000);
            for (SANE_Word k = 1; k <= n; ++k) {
                const SANE_Word w = d->constraint.word_list[k];
                list->addItem(QString::number(twainNumber(type, w)), QVariant(int(w)));
                if (w == word)
                    list->setCurrentIndex(list->count() - 1);
            }
            // activated comes from the user's choice, not from setCurrentIndex above.
            connect(list, &QComboBox::activated, this, [this, index, list](int row) {
                SANE_Word value = SANE_Word(list->itemData(row).toInt());
                Write(index, &value);
            });
            field = list;
        } else if (type == SANE_TYPE_FIXED) {
            auto* spin = new QDoubleSpinBox;
            spin->setDecimals(2);
            spin->setRange(-1e6, 1e6);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
                spin->setRange(SANE_UNFIX(d->constraint.range->min), SANE_UNFIX(d->constraint.range->max));
            spin->setValue(SANE_UNFIX(word));
            // Written once the entry is finished, not at each keystroke.
            connect(spin, &QDoubleSpinBox::editingFinished, this, [this, index, spin] {
                SANE_Word value = SANE_FIX(spin->value());
                Write(index, &value);
            });
            field = spin;
        } else {
            auto* spin = new QSpinBox;
            // The default range of 0 to 99 would clip the device's value.
            spin->setRange(INT_MIN, INT_MAX);
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
                spin->setRange(d->constraint.range->min, d->constraint.range->max);
            spin->setValue(word);
            connect(spin, &QSpinBox::editingFinished, this, [this, index, spin] {
                SANE_Word value = spin->value();
                Write(index, &value);
            });
            field = spin;
        }
        break;
    }
    case SANE_TYPE_STRING: {
        if (d->size <= 0 || d->size > 4096)
            return;
        // One byte more than the option's size, so the text ends in a zero even if the device
        // fills it completely.
        std::vector<char> value(size_t(d->size) + 1, '\0');
        if (readable)
            sane_control_option(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr);
        const QString current = QString::fromUtf8(value.data());
        const size_t capacity = size_t(d->size);
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            auto* list = new QComboBox;
            list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            list->setMinimumContentsLength(10);
            // A null pointer ends the list. One item is added per turn, so k is also the row.
            for (int k = 0; k < 1000 && d->constraint.string_list[k]; ++k) {
                list->addItem(QString::fromUtf8(d->constraint.string_list[k]));
                if (list->itemText(k) == current)
                    list->setCurrentIndex(k);
            }
            connect(list, &QComboBox::activated, this, [this, index, list, capacity](int row) {
                std::vector<char> text(capacity + 1, '\0');
                const QByteArray bytes = list->itemText(row).toUtf8();
                // The option's size counts the closing zero: a capacity of 8 takes at most 7 bytes
                // of text.
                std::copy_n(bytes.constData(), std::min<size_t>(size_t(bytes.size()), capacity - 1), text.data());
                Write(index, text.data());
            });
            field = list;
        } else {
            auto* edit = new QLineEdit(current);
            // This limit counts characters, while one may need several bytes in UTF-8; the copy
            // below still limits the bytes.
            edit->setMaxLength(int(capacity) - 1);
            connect(edit, &QLineEdit::editingFinished, this, [this, index, edit, capacity] {
                std::vector<char> text(capacity + 1, '\0');
                const QByteArray bytes = edit->text().toUtf8();
                std::copy_n(bytes.constData(), std::min<size_t>(size_t(bytes.size()), capacity - 1), text.data());
                Write(index, text.data());
            });
            field = edit;
        }
        break;
    }
    case SANE_TYPE_BUTTON: {
        auto* button = new QPushButton(title);
        // A button has no value; setting it with a null pointer triggers its action.
        connect(button, &QPushButton::clicked, this, [this, index] { Write(index, nullptr); });
        field = button;
        break;
    }
    default:
        return;
    }
    field->setObjectName(QString::fromUtf8(d->name ? d->name : ""));
    field->setToolTip(twainOptionText(d->desc));
    field->setEnabled(enabled);
    // A button carries its title itself, the other fields get it as a label.
    if (d->type == SANE_TYPE_BUTTON)
        m_form->addRow(field);
    else
        m_form->addRow(title, field);
}
