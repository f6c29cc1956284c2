#pragma once
// The text modules follow the open school.

class TdmData;

// From now on every school that opens loads its "textbausteine.tbs"; a
// school without one starts from the program's file of that name and saves
// into its own folder.
void LoadTextModulesWithSchools(TdmData &data);
