#pragma once
// The commands of the main window's menu "Datenaustausch" and its button
// "Austausch", each run in the frame an import needs: the table filter is
// removed before, and the table stands on its first pupil afterwards. The
// dBase and XML exports keep the pupils as the main window shows them.

class QWidget;
class TdmData;

enum class TKVExchangeCommand {
    SchuelerDatei, Zeugnis7, Zeugnis6, Zeugnis5, Zeugnis4, ZeugnisLight, Dbase, Xml, Sibank, ExportDbase, ExportXml, Klassendatei
};

void RunExchangeCommand(TKVExchangeCommand command, TdmData &data, QWidget *parent);
