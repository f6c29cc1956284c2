#pragma once
// Command-line command "check": the check of the justifications of a school
// year, one line per finding; exit code 0 when nothing is found, 1 when
// something is (or the check could not run).
void RegisterEntryCommands();
