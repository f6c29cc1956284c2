#pragma once
// The generated school of the database benchmarks: pupils of fifteen school
// years with German names, grades records and, in grade 4, a justification
// and the school forms; the same school for every engine (a fixed seed).

class TKVDatabase;

// Creates the student table on the open connection and fills it in one transaction.
void GeneratePupils(const TKVDatabase &db, int pupils);
