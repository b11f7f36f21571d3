#pragma once

#include <string>
#include <vector>

namespace tavrin
{

/** The program's arguments, its own name first, as the bytes of their text in UTF-8: as given
    on Linux, where arguments are bytes already; on Windows read from the wide command line,
    because the C runtime's narrow copy holds only what the user's code page can spell, and a
    user's folder may be named in any script. */
std::vector<std::string> systemArguments (int argc, char** argv);

} // namespace tavrin
