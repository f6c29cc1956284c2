#pragma once
// A filter text of the student table put together from pieces: the first
// piece stands as it is, every further one is appended as " AND (piece)",
// for example  M=True AND (Schuljahr='2014/2015') AND (Klasse='4a').

#include <QString>

class TKVFilterText
{
public:
    void Add(const QString &piece);
    // field='value', the value quoted for the filter language.
    void AddEquals(const QString &field, const QString &value);
    QString Text() const { return m_text; }

private:
    QString m_text;
};
