/*
 * Ties each control to a field of the table's current record through a list of links, each with
 * its kind and a modified mark. Table signals lead to showRecord, which fills the controls with
 * m_showing set so their own change signals are ignored. A user's change goes through userChanged,
 * which marks the link and may move the table into Edit or Insert. write copies a marked control
 * into the record on focus loss and in UpdateRecord. m_changing spares the control being typed in
 * from being refilled while the table starts editing.
 */
#include "entry/widgets/KVRecordControls.h"

#include "core/KVDate.h"
#include "core/KVPrompt.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"
#include "document/widgets/KVRichTextEditor.h"
#include "entry/widgets/KVPhotoView.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTime>

namespace {

const QString kDateFormat = QStringLiteral("dd.mm.yyyy");
const QString kTimeFormat = QStringLiteral("hh:mm");
// 24 × 60 × 60 × 1000 = 86,400,000 ms.
constexpr double kMsecsPerDay = 86400000.0;

// A stored time of day is a fraction of a day; no time shows as empty text.
QString timeText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    // 0.5 gives 43,200,000 ms, shown as 12:00; the modulo turns a value of 1.0, a full day, into
    // 00:00.
    return QTime::fromMSecsSinceStartOfDay(qRound(value.toDouble() * kMsecsPerDay) % int(kMsecsPerDay)).toString(kTimeFormat);
}

bool isEditing(const TKVTable &table)
{
    // Insert counts as editing as well as Edit.
    return table.State() == TKVTableState::Edit || table.State() == TKVTableState::Insert;
}

} // namespace

TKVRecordControls::TKVRecordControls(TKVTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    // Outside Browse the controls may hold typed values not yet written, so row signals do not
    // refill them then.
    auto showBrowsed = [this] {
        if (m_table.State() == TKVTableState::Browse)
            showRecord();
    };
    connect(&table, &TKVTable::currentRowChanged, this, showBrowsed);
    connect(&table, &TKVTable::rowChanged, this, showBrowsed);
    connect(&table, &TKVTable::rowsReset, this, showBrowsed);
    // Browse after posting or cancelling, Insert and any other state refill every control.
    connect(&table, &TKVTable::stateChanged, this, [this](TKVTableState state) {
        // Starting to edit changes no value; the control being typed in is ahead of the record.
        if (state != TKVTableState::Edit)
            showRecord();
    });
}

void TKVRecordControls::Add(QLineEdit *edit, const QString &field)
{
    const TKVFieldDef &def = m_table.Schema().Field(m_table.Schema().FieldIndex(field));
    Kind kind = Kind::Text;
    if (def.type == TKVFieldType::Date) {
        kind = Kind::Date;
        // Validators only limit the characters: a date text such as "99.99" passes here and is
        // checked when written.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    } else if (def.type == TKVFieldType::Time) {
        kind = Kind::Time;
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]{0,5}")), edit));
    } else if (def.type == TKVFieldType::Integer) {
        kind = Kind::Number;
        // Nine digits at most keep the value below 1,000,000,000, inside the range of int.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    } else {
        // Other fields limit text to the field's size.
        edit->setMaxLength(def.size);
    }
    // textEdited ignores the setText calls made by show.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { userChanged(edit); });
    add(edit, edit, field, kind);
}

void TKVRecordControls::Add(QComboBox *box, const QString &field)
{
    // In an editable box, both typing and choosing an entry count as a change.
    if (QLineEdit *edit = box->lineEdit()) {
        edit->setMaxLength(m_table.Schema().Field(m_table.Schema().FieldIndex(field)).size);
        connect(edit, &QLineEdit::textEdited, this, [this, box] { userChanged(box); });
    }
    // activated fires only for a user's choice, not for setCurrentIndex in show.
    connect(box, &QComboBox::activated, this, [this, box] { userChanged(box); });
    add(box, box, field, Kind::Combo);
}

void TKVRecordControls::Add(KVRichTextEditor *editor, const QString &field)
{
    // Reported only when the editor becomes modified: one report per series of edits, until write
    // clears the flag.
    connect(editor, &KVRichTextEditor::modificationChanged, this, [this, editor](bool modified) {
        if (modified)
            userChanged(editor);
    });
    // The inner text edit is the widget that takes the focus, so it gets the filter.
    add(editor, editor->textEdit(), field, Kind::RichText);
}

void TKVRecordControls::Add(TKVPhotoView *view, const QString &field)
{
    add(view, view, field, Kind::Photo);
}

void TKVRecordControls::add(QWidget *control, QWidget *focusTarget, const QString &field, Kind kind)
{
    focusTarget->installEventFilter(this);
    m_links.push_back({control, focusTarget, field, kind});
    // The new control is filled from the current record at once.
    show(m_links.back());
}

bool TKVRecordControls::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (Link &link : m_links)
            if (link.focusTarget == watched && link.modified)
                write(link); // a date that is none waits for UpdateRecord
    }
    return QObject::eventFilter(watched, event);
}

bool TKVRecordControls::UpdateRecord()
{
    for (Link &link : m_links) {
        // Stops at the first failure; links written before it stay written.
        if (link.modified && !write(link)) {
            // Only Date and Time links can fail in write, and both are line edits, hence the cast
            // and the choice between the two messages.
            KVPrompt().message(QLatin1Char('\'') + static_cast<QLineEdit *>(link.control)->text()
                                   + (link.kind == Kind::Time ? QStringLiteral("' ist keine gültige Uhrzeit")
                                                              : QStringLiteral("' ist kein gültiges Datum")),
                               QString(), TKVPromptIcon::Error);
            link.focusTarget->setFocus();
            return false;
        }
    }
    return true;
}

TKVRecordControls::Link *TKVRecordControls::linkOf(QWidget *control)
{
    // The first link holding the control wins.
    for (Link &link : m_links)
        if (link.control == control)
            return &link;
    return nullptr;
}

void TKVRecordControls::userChanged(QWidget *control)
{
    // Showing a value can look like a change (a cleared text is modified for a moment).
    if (m_showing)
        return;
    Link *link = linkOf(control);
    // A list set to the entry it shows, or a text typed back to what it was, changes nothing.
    if (m_table.State() == TKVTableState::Browse && !differsFromRecord(*link))
        return;
    link->modified = true;
    // In Edit or Insert the mark is enough; the value is written on focus loss or by UpdateRecord.
    if (m_table.State() != TKVTableState::Browse)
        return;
    // Edit or Insert emit stateChanged, which reaches showRecord; m_changing keeps the typed text
    // in this control while the others show the record, or the empty new one.
    m_changing = control;
    // Typing into the empty form of an empty list is how its first pupil is entered.
    bool editing = false;
    // A row below 0 means the table has no record to edit.
    if (m_table.CurrentRow() < 0) {
        m_table.Insert();
        editing = m_table.State() == TKVTableState::Insert;
    } else {
        editing = m_table.Edit();
    }
    m_changing = nullptr;
    if (!editing)
        showRecord();
}

void TKVRecordControls::showRecord()
{
    for (Link &link : m_links)
        if (link.control != m_changing)
            show(link);
    emit recordShown();
}

void TKVRecordControls::show(Link &link)
{
    // The rollback restores the previous m_showing on every way out of show.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const QVariant value = m_table.FieldValue(link.field);
    switch (link.kind) {
    case Kind::Text:
    case Kind::Number:
        static_cast<QLineEdit *>(link.control)->setText(value.toString());
        break;
    case Kind::Date:
        static_cast<QLineEdit *>(link.control)->setText(FormatDateText(value.toInt(), kDateFormat));
        break;
    case Kind::Time:
        static_cast<QLineEdit *>(link.control)->setText(timeText(value));
        break;
    case Kind::Combo: {
        auto *box = static_cast<QComboBox *>(link.control);
        if (box->isEditable())
            box->setEditText(value.toString());
        else
            box->setCurrentIndex(box->findText(value.toString()));
        break;
    }
    case Kind::RichText:
        static_cast<KVRichTextEditor *>(link.control)->setContent(value.toString());
        break;
    case Kind::Photo:
        static_cast<TKVPhotoView *>(link.control)->setPhoto(value.toByteArray());
        break;
    }
    // A control that has just been filled holds nothing unwritten.
    link.modified = false;
}

bool TKVRecordControls::differsFromRecord(const Link &link) const
{
    const QVariant value = m_table.FieldValue(link.field);
    switch (link.kind) {
    case Kind::Text:
    case Kind::Number:
        return static_cast<QLineEdit *>(link.control)->text() != value.toString();
    case Kind::Date:
        return static_cast<QLineEdit *>(link.control)->text() != FormatDateText(value.toInt(), kDateFormat);
    case Kind::Time:
        return static_cast<QLineEdit *>(link.control)->text() != timeText(value);
    case Kind::Combo:
        // The current text is compared for both editable and fixed boxes.
        return static_cast<QComboBox *>(link.control)->currentText() != value.toString();
    case Kind::RichText:
    case Kind::Photo:
        // Rich text reports only when it becomes modified, and the photo is never written, so
        // neither is compared.
        return true;
    }
    return true;
}

bool TKVRecordControls::write(Link &link)
{
    if (!isEditing(m_table))
        return true;
    QVariant value;
    switch (link.kind) {
    case Kind::Text:
        value = static_cast<QLineEdit *>(link.control)->text();
        break;
    case Kind::Number: {
        const QString text = static_cast<QLineEdit *>(link.control)->text();
        // Empty text leaves the value null, so the field gets no number.
        if (!text.isEmpty())
            value = text.toInt(); // nine digits at most
        break;
    }
    case Kind::Date: {
        const QString text = static_cast<QLineEdit *>(link.control)->text().trimmed();
        const TKVDate date = ParseDateText(text);
        // Non-empty text whose parsed date is below 1 fails; empty text writes a null value.
        if (!text.isEmpty() && date < 1)
            return false;
        if (date > 0)
            value = date;
        break;
    }
    case Kind::Time: {
        const QString text = static_cast<QLineEdit *>(link.control)->text().trimmed();
        if (text.isEmpty())
            break;
        QTime time = QTime::fromString(text, kTimeFormat);
        if (!time.isValid())
            time = QTime::fromString(text, QStringLiteral("h:mm")); // "9:30"

        // Text matching neither form fails, e.g. "25:00".
        if (!time.isValid())
            return false;
        value = time;
        break;
    }
    case Kind::Combo:
        value = static_cast<QComboBox *>(link.control)->currentText();
        break;
    case Kind::RichText: {
        auto *editor = static_cast<KVRichTextEditor *>(link.control);
        value = editor->content();
        editor->setModified(false); // the next change is announced again
        break;
    }
    case Kind::Photo:
        // Returns without clearing the mark, since the owner's commands write the photo.
        return true;
    }
    m_table.SetFieldValue(link.field, value);
    // The mark is cleared only after a successful write.
    link.modified = false;
    return true;
}
