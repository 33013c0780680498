// The CAD program's dialog templates (cad/shell/resources/dialogs.inc).
#pragma once

// Registers the templates with the dialog layer; later calls do nothing. Every dialog of the
// program calls it before it is built.
void RegisterCadDialogTemplates();
