#pragma once
// The values of a document's form fields in document order, as the import of
// stored report-card documents collects them. Copying a list copies its
// entries.

#include <QList>
#include <QString>

struct TFormularDatenfeld
{
    QString Name;
    QString Value;
};

class TFormularDaten
{
public:
    // Appends an entry; its index.
    int Add(const QString &name, const QString &value);
    // The value of the first entry of exactly that name (letter case counts);
    // empty text when there is none.
    QString ValueOf(const QString &name) const;

    int Count() const { return int(m_fields.size()); }
    const TFormularDatenfeld &Field(int index) const { return m_fields.at(index); }

private:
    QList<TFormularDatenfeld> m_fields;
};
