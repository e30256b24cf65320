#include "services/screen/grid.h"
// placeholder until the screen services land
