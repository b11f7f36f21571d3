// The engine knows no editor: this include must not compile.
#include "editor/VelundeEditor.h"
