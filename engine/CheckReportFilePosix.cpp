#include "engine/CheckReport.h"

namespace velunde
{

juce::File checkReportFile()
{
    // Hosts here are started from a terminal or log their plug-ins' output.
    return {};
}

} // namespace velunde
