// The framework is below the instrument: this include must not compile.
#include "engine/VelundeProcessor.h"
