#pragma once
// Command-line command "pdf": a form filled for the pupils of a school, class
// or the marked ones, written into one PDF file.
void RegisterFormCommands();
