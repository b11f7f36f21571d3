#pragma once

#include "framework/BaseProcessor.h"
#include "framework/LookAndFeel.h"
#include "framework/PresetBar.h"
#include "framework/RandomBar.h"
#include "kit/FocusRing.h"
#include "kit/HelpBar.h"
#include "kit/layout/SectionDice.h"

namespace ambient
{

/** The window every product of the family shares: backdrop, header with title, preset bar and
    random bar, help bar, scaling from a design size with a fixed aspect ratio, file drops and
    the section dice. A product fills the content area between header and help bar. */
class EditorBase : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget
{
public:
    explicit EditorBase (BaseProcessor& processor);
    ~EditorBase() override;

    /** Called with a dropped audio file and the drop point; empty: the editor takes no drops. */
    std::function<void (const juce::File&, juce::Point<int>)> onFileDrop;
    /** The area to outline while a file is dragged at a point; empty: the content area. */
    std::function<juce::Rectangle<int> (juce::Point<int>)> dropHighlightArea;

    /** Switches to the layout: the design size, limits and the section dice come from it.
        The layout must outlive the editor's children, so keep it in the product's editor. */
    void initialiseLayout (const zt::layout::Result& layout);

    /** The header's product title and the subtitle shown beside it on wide windows. */
    void setTitles (const juce::String& title, const juce::String& subtitle);

    virtual void layoutContent (juce::Rectangle<int> area) = 0;
    /** Draws what sits behind the controls; it must depend only on the size, or call
        invalidateBackground() when what it draws changes. */
    virtual void paintContent (juce::Graphics&, juce::Rectangle<int>) {}

    void paint (juce::Graphics&) override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    /** Undo and redo shortcuts, space on a focused button, Tab into the controls. */
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    /** The Tab order: the header's bars, then the given components in the order given. */
    void setFocusOrder (const std::vector<juce::Component*>& content);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** A file that may be dropped: it exists, is no folder and is audio of a known kind. */
    static bool acceptsFile (const juce::File& file);
    /** The first of the paths that names a file acceptsFile takes, or none. */
    static juce::File firstAcceptedFile (const juce::StringArray& paths);

    float getScale() const noexcept;
    juce::Rectangle<int> getContentArea() const;
    juce::Rectangle<int> getDropHighlight() const noexcept { return dropHighlight; }
    int getDesignWidth() const noexcept  { return designWidth; }
    int getDesignHeight() const noexcept { return designHeight; }
    BaseProcessor& getProcessor() noexcept { return baseProcessor; }

    const zt::SectionDice& getSectionDice() const noexcept { return sectionDice; }

protected:
    /** Has the backdrop, header and content drawn afresh on the next paint. */
    void invalidateBackground();

    /** Sets the design size, the resize limits (60 % to 250 %) and the fixed aspect ratio. */
    void setDesignSize (int width, int height);

    BaseProcessor& baseProcessor;
    LookAndFeel lookAndFeel;

public:
    PresetBar presetBar;
    RandomBar randomBar;
    zt::HelpBar helpBar;

private:
    void layOutHeaderPlain (float scale);
    void layOutHeaderWithLayout (float scale);
    void paintBackground (juce::Graphics&);
    void paintHeader (juce::Graphics&, float scale);
    void setDropHighlight (juce::Rectangle<int>);

    int designWidth = 800, designHeight = 500;
    bool layoutMode = false;
    juce::String title, subtitle;
    juce::Rectangle<int> dropHighlight;
    juce::Image cachedBackground;
    juce::Rectangle<int> backgroundSize;
    const zt::layout::Result* layout = nullptr;
    zt::SectionDice sectionDice;
    zt::FocusTracker focusTracker { *this };
    bool focusGiven = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};

} // namespace ambient
