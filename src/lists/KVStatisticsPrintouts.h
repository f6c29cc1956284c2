#pragma once
// The printouts of the transition figures for the main window's school year:
// "Schülerzahlen nach Schulformen" (the figures by school form and the places
// needed at the secondary schools, continued on further pages) and the
// survey form "Erhebungsbogen nach Anlage 5" (landscape) and the three charts
// of the figures, "Übergangsdiagramme" (landscape).

class TKVPageCanvas;
struct TKVListContext;

// The places list breaks before its 29th entry and after that every 46
// entries, each continuation page with the same heading.
void BuildPupilNumbers(TKVPageCanvas &canvas, const TKVListContext &context);
void BuildTransitionSurvey(TKVPageCanvas &canvas, const TKVListContext &context);
void BuildTransitionCharts(TKVPageCanvas &canvas, const TKVListContext &context);
