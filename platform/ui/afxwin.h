// One include for the window layer: windows, dialogs, property sheets,
// controls, drawing on windows and the shell services.
#pragma once
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
