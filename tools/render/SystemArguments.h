#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tavrin
{

/** The program's arguments, its own name first, as the bytes of their text in UTF-8: as given
    on Linux, where arguments are bytes already; on Windows read from the wide command line,
    because the C runtime's narrow copy holds only what the user's code page can spell, and a
    user's folder may be named in any script. */
std::vector<std::string> systemArguments (int argc, char** argv);

/** Writes UTF-8 text to standard output or error as whatever reads it expects: the bytes as
    they are, except into a Windows console, which is given the text itself (as UTF-16), since
    it would read bytes in its own code page and print a path with "é" as "Ã©". */
void writeText (std::FILE* stream, const std::string& utf8);

} // namespace tavrin
