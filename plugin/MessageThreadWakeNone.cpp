#include "plugin/MessageThreadWake.h"

namespace velunde
{

// The host's own thread runs the message loop here: nothing naps.
void MessageThreadWake::install() {}

} // namespace velunde
