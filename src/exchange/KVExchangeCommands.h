#pragma once
// The commands of data exchange for runs without a window:
//   import-dbf, import-xml, export-xml, export-dbf, export-class, import-class.
// Progress goes to stderr, the closing counts to stdout; a failure ends with
// the German message and exit code 1.

void RegisterExchangeCommands();
