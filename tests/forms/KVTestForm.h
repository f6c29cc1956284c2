#pragma once
// A one-page form for the printing tests: the pupil's name and class in the
// body, a header of its own on the first page, and a regulation note that
// shows only on screen.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"

#include <QTextCursor>

inline const QString kTestRegulation = QStringLiteral("Nur am Bildschirm: Anlage 3");

inline bool WriteTestForm(const QString &fileName)
{
    KVDocument form;
    QTextCursor header(form.section(0).ensureHeader(KVPageRange::FirstPage));
    header.insertText(QStringLiteral("VORLAGENKOPF"));
    QTextCursor body(form.body());
    body.insertText(QStringLiteral("Schüler: "));
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    body.insertText(QStringLiteral(", "));
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" ("));
    KVFields::insertDataField(body, QStringLiteral("Klasse@schueler"), QStringLiteral("Klasse"));
    body.insertText(QStringLiteral(")"));
    form.WriteDocumentVariable(QStringLiteral("Vorschrift"), kTestRegulation);
    return KVDocumentIO::saveFile(form, fileName, KVDocumentFormat::Native);
}
