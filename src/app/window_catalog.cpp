#include "app/window_registry.h"

// One line per window class that a command of the main window opens.
void WindowRegistry::addAllWindows()
{
}
