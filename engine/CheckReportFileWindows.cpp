#include "engine/CheckReport.h"

#include "framework/PresetFolders.h"

namespace velunde
{

juce::File checkReportFile()
{
    // A Windows host runs without a console, so the report also lies beside the user's presets.
    return ambient::getMakerFolder().getChildFile ("Velunde self-check.txt");
}

} // namespace velunde
