#pragma once
// Command-line commands on the school databases: "schools", "info" and
// "server-move".

#include <QString>

class TdmData;
struct TKVCommandContext;

void RegisterDataCommands();

// Opens a school of the data folder in the data module of a command-line run,
// which becomes the run's data module; the password comes from
// KVS_DB_PASSWORD. False after saying why.
bool OpenCommandLineSchool(TdmData &data, const QString &school, TKVCommandContext &context);

// The database password of a command-line run, from the environment variable
// KVS_DB_PASSWORD; never an argument, which others on the computer could read.
QString CommandLineDatabasePassword();
