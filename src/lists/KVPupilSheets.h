#pragma once
// One sheet per pupil of the student table as the main window shows it (its
// filter and order): the conference sheet "Schülerbogen für die Trend-/
// Gutachtenkonferenz" (portrait) with the report-card grades of grades 3 and
// 4, and the observation sheet "Schülerbeobachtungsbogen" (landscape), a
// grid to tick by hand. Everything but the pupil's data is left blank.

class TKVPageCanvas;
struct TKVListContext;

void BuildConferenceSheets(TKVPageCanvas &canvas, const TKVListContext &context);
void BuildObservationSheets(TKVPageCanvas &canvas, const TKVListContext &context);
