#pragma once
// The two banded lists of the recommendation procedure for the main window's
// school year: the appointments of the parents' meetings by class
// ("Terminliste Elterngespräche") and the pupils with a recommendation but no
// registration at a secondary school yet, by recommended school form
// ("Schüler ohne Schulanmeldung"). "<alle>" is no school year of a pupil:
// both lists are then empty.

class TKVPageCanvas;
struct TKVListContext;

void BuildAppointmentList(TKVPageCanvas &canvas, const TKVListContext &context);
void BuildUnregisteredList(TKVPageCanvas &canvas, const TKVListContext &context);
bool HasAppointments(const TKVListContext &context);
bool HasUnregistered(const TKVListContext &context);
