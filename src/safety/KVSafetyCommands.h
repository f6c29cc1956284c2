#pragma once
// Command-line commands of backup and repair: "backup", "restore", "verify"
// and "repair". Passwords of encrypted backups come from KVS_BACKUP_PASSWORD
// or the terminal, never from an argument.

void RegisterSafetyCommands();
