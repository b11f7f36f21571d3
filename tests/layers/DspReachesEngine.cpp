// The signal code sees nothing of the instrument above it: this include must not compile.
#include "engine/SampleData.h"
