#pragma once
// "Formulare anpassen...": the task dialog of the main window that leads to
// the form editor, the letterhead window, the forms folder and the form service.

class QWidget;
class TKVProg;

void CustomizeForms(TKVProg &prog, QWidget *mainWindow);
