#pragma once
// Command-line commands on the school databases: "schools" and "info".

#include <QString>

void RegisterDataCommands();

// The database password of a command-line run, from the environment variable
// KVS_DB_PASSWORD; never an argument, which others on the computer could read.
QString CommandLineDatabasePassword();
