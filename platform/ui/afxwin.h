// One include for the window layer: windows, dialogs, property sheets,
// controls, drawing on windows, the shell services and work off the window's
// thread.
#pragma once
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/worker.h"
