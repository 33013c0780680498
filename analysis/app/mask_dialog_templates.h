// The dialog templates of the mask, record-form and progress windows of PXR. Each dialog
// registers them itself before it is built, so that it can be opened without any set-up.
#pragma once

void RegisterMaskDialogTemplates();
