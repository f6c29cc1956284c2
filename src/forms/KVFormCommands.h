#pragma once
// Command-line command "pdf": a form filled for the pupils of a school, class
// or the marked ones, written into one PDF file, or one PDF file per pupil in
// a ZIP file.
void RegisterFormCommands();
