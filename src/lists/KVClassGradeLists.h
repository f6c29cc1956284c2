#pragma once
// Two blank class lists to fill in by hand: "Zensurenliste GS" (18 pupils a
// page, two half-year lines per pupil under the subject columns) and the
// "allgemeine Organisationsliste" (36 pupils a page under 18 blank columns).
// Pupils are numbered per class over all of its pages.

class TKVPageCanvas;
struct TKVListContext;

void BuildGradeList(TKVPageCanvas &canvas, const TKVListContext &context);
void BuildOrganisationList(TKVPageCanvas &canvas, const TKVListContext &context);
