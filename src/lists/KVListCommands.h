#pragma once
// Command-line commands of the lists:
//   list --school NAME --name LISTE [--year SJ] -o DATEI.pdf
//   stats --school NAME [--year SJ] [--foreign] [--csv]
void RegisterListCommands();
