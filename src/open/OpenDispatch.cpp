#include "OpenDispatch.h"

// Provisional: the open dispatch with its load queue takes the names from here. Until it lands,
// names from the command line and from DDE pokes arrive and are dropped.
void OpenByName(const char*, int) {}
