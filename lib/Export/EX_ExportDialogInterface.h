#pragma once

// What the application reads of an export dialog.
class EX_ExportDialogInterface
{
public:
    virtual ~EX_ExportDialogInterface() = default;
    // Runs the dialog modally; 1 when the user confirmed an export.
    virtual int Exec() = 0;
};
