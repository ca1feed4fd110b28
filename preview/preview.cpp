// Design-time picture of the player (placeholder).
#include "extension/BrixelExtension.h"

void CBrixelExtension::Draw(HDC, const RECT*) {}
