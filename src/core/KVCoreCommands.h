#pragma once
// Command-line commands of the program core.
void RegisterCoreCommands();
