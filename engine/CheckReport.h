#pragma once

#include <juce_core/juce_core.h>

namespace velunde
{

/** Where the self-check's lines go: standard output always, and where a host gives a plug-in
    no console to read it from (Windows), also a text file the user can open. */
class CheckReport
{
public:
    /** Starts the file afresh, if there is one, and says on standard output where it is. */
    CheckReport();

    /** Writes one line, which ends with its own newline. */
    void print (const char* format, ...) __attribute__ ((format (printf, 2, 3)));

private:
    juce::File copy;
};

/** The file that also receives the self-check's report, or none where standard output is
    the place to read it. */
juce::File checkReportFile();

} // namespace velunde
