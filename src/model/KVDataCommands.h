#pragma once
// Command-line commands on the school databases: "schools" and "info".
void RegisterDataCommands();
