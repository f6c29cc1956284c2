#pragma once
// The exchange commands of the main window's menu "Datenaustausch" that need
// no dialog of their own: they ask through the prompts (file dialogs,
// questions) and report there. Each works on the open school.

#include "core/KVCodePage.h"

#include <QString>

class TdmData;
class TKVProgress;

// The character set of a dBase file: "OEM" (preset) or "ANSI"; false when
// the question was closed without a choice.
bool AskDbaseCodePage(TKVCodePage &codePage);

void ShowSibankInstructions();
// The XML pupil file: danis files go to the danis import.
void RunXmlImport(TdmData &data, TKVProgress &progress);
void RunXmlGradesImport(TdmData &data, TKVProgress &progress);
void RunXmlExport(TdmData &data, const QString &schoolYear, TKVProgress &progress);
// The pupils as the main window shows them.
void RunDbaseExport(TdmData &data, TKVProgress &progress);
