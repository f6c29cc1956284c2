#pragma once
// Controls linked to the fields of a table's current record, as data-aware
// controls are: they show the record whenever the table moves, stores,
// cancels or inserts; a user's change puts the record into editing; a
// changed control writes its value into the record when it loses the focus
// and before the record is stored (UpdateRecord).
//
// A line edit follows its field's kind: text up to the field's size, a
// whole number, a date in the form day.month.year, or a time hours:minutes.

#include <QObject>
#include <QString>

#include <vector>

class KVRichTextEditor;
class QComboBox;
class QLineEdit;
class QWidget;
class TKVPhotoView;
class TKVTable;

class TKVRecordControls : public QObject
{
    Q_OBJECT
public:
    explicit TKVRecordControls(TKVTable &table, QObject *parent = nullptr);

    void Add(QLineEdit *edit, const QString &field);
    void Add(QComboBox *box, const QString &field);
    void Add(KVRichTextEditor *editor, const QString &field);
    // Only shown: the photo is written by the owner's commands.
    void Add(TKVPhotoView *view, const QString &field);

    // Writes the changed controls into the record being edited. False for a
    // date or time that is none: its message is shown and the focus goes to it.
    bool UpdateRecord();

signals:
    // The controls show another record, or the new one.
    void recordShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Text, Number, Date, Time, Combo, RichText, Photo };
    struct Link
    {
        QWidget *control;
        QWidget *focusTarget; // the widget that loses the focus
        QString field;
        Kind kind;
        bool modified = false;
    };

    void add(QWidget *control, QWidget *focusTarget, const QString &field, Kind kind);
    void showRecord();
    void show(Link &link);
    void userChanged(QWidget *control);
    bool differsFromRecord(const Link &link) const;
    // False for a date or time text that is none.
    bool write(Link &link);
    Link *linkOf(QWidget *control);

    TKVTable &m_table;
    std::vector<Link> m_links;
    QWidget *m_changing = nullptr; // the control whose change starts the editing
    bool m_showing = false;
};
