#include "engine/CheckReport.h"

#include <cstdarg>
#include <cstdio>

namespace velunde
{

CheckReport::CheckReport() : copy (checkReportFile())
{
    if (copy == juce::File())
        return;

    copy.getParentDirectory().createDirectory();
    copy.replaceWithText ({});
    std::printf ("check: report also written to %s\n", copy.getFullPathName().toRawUTF8());
}

void CheckReport::print (const char* format, ...)
{
    char line[512];
    va_list values;
    va_start (values, format);
    std::vsnprintf (line, sizeof (line), format, values);
    va_end (values);

    std::printf ("%s", line);
    std::fflush (stdout);
    // The file is read on Windows, whose Notepad of old shows lines only with CRLF ends.
    if (copy != juce::File())
        copy.appendText (line, false, false, "\r\n");
}

} // namespace velunde
