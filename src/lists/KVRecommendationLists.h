#pragma once
// "Laufbahnempfehlungen nach Klassen" and "Laufbahnempfehlungen nach
// Schulformen": 35 pupils a page with the school forms of the trend
// conference, the parents' wish, the school's recommendation, the transition
// and the control report; a new page for every class or recommended form.

class TKVPageCanvas;
struct TKVListContext;

void BuildRecommendationsByClass(TKVPageCanvas &canvas, const TKVListContext &context);
// With one school year only pupils with a recommendation; with "<alle>" those
// without one form a group of their own.
void BuildRecommendationsBySchoolForm(TKVPageCanvas &canvas, const TKVListContext &context);
