#pragma once
// Where the picker window puts the modules it inserts: the editor of the
// window that opened it.

#include <QString>

class TKVTBInsertTarget
{
public:
    virtual ~TKVTBInsertTarget() = default;
    // Inserts at the cursor, reformats the text and marks it changed.
    virtual void InsertModuleText(const QString &text) = 0;
    // Brings the owner window forward with the focus in its editor.
    virtual void FocusEditor() = 0;
};
