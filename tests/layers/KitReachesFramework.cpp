// The kit is below the framework: this include must not compile.
#include "framework/BaseProcessor.h"
