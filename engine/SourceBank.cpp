#include "engine/SourceBank.h"
#include "engine/BuiltinLibrary.h"
#include "engine/FactoryPresets.h"
#include "engine/SampleLoader.h"

namespace velunde
{

namespace
{
    const juce::Identifier layerAProperty { "layerA" };
    const juce::Identifier layerBProperty { "layerB" };
    constexpr juce::uint32 libraryRescanMilliseconds = 3000;

    /** A random candidate, re-drawn up to 16 times while it equals one to avoid; with two
        candidates or fewer, the first draw stands. There is always a candidate: without
        library files the built-ins are. */
    SourceId pickCandidate (const std::vector<SourceId>& candidates, juce::Random& random,
                            const SourceId& avoid, const SourceId& alsoAvoid)
    {
        const auto n = (int) candidates.size();
        auto pick = candidates[(size_t) random.nextInt (n)];

        for (int tries = 0; n > 2 && tries < 16 && (pick == avoid || pick == alsoAvoid); ++tries)
            pick = candidates[(size_t) random.nextInt (n)];

        return pick;
    }
}

SourceBank::SourceBank (Owner ownerToUse, const juce::File& folder)
    : owner (std::move (ownerToUse)), libraryFolder (folder)
{
    diceRandom.setSeedRandomly();
    aliveToken = std::make_shared<bool> (true);

    rescanLibrary();
    prepareBuiltins ({ fallbackBuiltin (0), fallbackBuiltin (1) }); // both default layers render at once, halving a host's scan
    // Nothing else can reach the slots yet, so the first sources go in on this thread,
    // whichever it is: the first block must already play.
    sourceId = { defaultSource (0), defaultSource (1) };
    applySource (0);
    applySource (1);
}

SourceBank::~SourceBank()
{
    *aliveToken = false;
    aliveToken.reset();
    stopTimer();
}

void SourceBank::timerCallback()
{
    // Retired source data is released once its grace period is over, not only at the next change.
    for (auto& slot : slots)
        slot.purge();
}

void SourceBank::setSource (int layer, const SourceId& id)
{
    const auto l = layerIndex (layer);

    if (id == getSourceId (layer) && ! isSourceMissing ((int) l))
        return;

    owner.undoableStep ([this, layer, &id] { setSourceInternal (layer, id); });
}

void SourceBank::setSourceInternal (int layer, const SourceId& id)
{
    const auto l = layerIndex (layer);

    {
        const juce::ScopedLock sl (owner.textLock);
        sourceId[l] = id;
    }

    // Hosts may change programs or restore state from their own threads; the slots, the
    // load requests and the purge all belong to the message thread, so the change goes there.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applySource ((int) l);
        return;
    }

    // The posted call applies whatever ID is latest when it runs, so one pending call per
    // layer is enough however often a host changes its mind.
    if (sourceChangePending[l].exchange (true))
        return;

    juce::MessageManager::callAsync ([weak = std::weak_ptr<bool> (aliveToken), self = this, layer = (int) l]
    {
        if (const auto alive = weak.lock(); alive != nullptr && *alive)
        {
            self->sourceChangePending[(size_t) layer] = false;
            self->applySource (layer);
        }
    });
}

void SourceBank::applySource (int layer)
{
    const auto l = layerIndex (layer);
    const auto id = getSourceId ((int) l);
    sourceProblem[l] = ambient::SourceProblem::none;
    const auto request = ++sourceRequest[l];
    const auto file = id.audioFile();
    const auto problem = file.has_value() ? ambient::problemBeforeLoading (*file) : ambient::SourceProblem::notFound;

    if (id.isNone())
    {
        sourceLoading[l] = false;
        slots[l].set (nullptr);
    }
    else if (id.isBuiltin())
    {
        sourceLoading[l] = false;
        slots[l].set (makeBuiltin (id.builtinIndex()));
    }
    else if (problem == ambient::SourceProblem::none)
    {
        sourceLoading[l] = true;
        ambient::SampleLoader::instance().load (*file,
            [weak = std::weak_ptr<bool> (aliveToken), self = this, layer = (int) l, request] (ambient::SampleDecode result)
            {
                juce::MessageManager::callAsync ([weak, self, layer, request, result = std::move (result)]
                {
                    if (const auto alive = weak.lock(); alive != nullptr && *alive)
                        self->finishLoad (layer, request, result);
                });
            });
    }
    else
    {
        useFallback ((int) l, problem);
    }

    owner.announceChange();
}

SourceId SourceBank::getSourceId (int layer) const
{
    const juce::ScopedLock sl (owner.textLock);
    return sourceId[layerIndex (layer)];
}

std::shared_ptr<ambient::SampleData> SourceBank::getShownSourceData (int layer) const
{
    // An emptied layer shows nothing even while a host thread's change still waits to reach the slot.
    return getSourceId (layer).isNone() ? nullptr : getSourceData (layer);
}

void SourceBank::finishLoad (int layer, int request, ambient::SampleDecode result)
{
    const auto l = layerIndex (layer);

    if (sourceRequest[l] != request)
        return;

    sourceLoading[l] = false;

    if (result.data != nullptr)
    {
        failedFiles.erase (getSourceId (layer).toString());
        slots[l].set (std::move (result.data));
    }
    else
    {
        useFallback (layer, result.problem);
    }

    owner.announceChange();
}

void SourceBank::useFallback (int layer, ambient::SourceProblem problem)
{
    const auto l = layerIndex (layer);
    sourceProblem[l] = problem;
    sourceLoading[l] = false;
    slots[l].set (makeBuiltin (fallbackBuiltin (layer)));

    if (const auto file = getSourceId (layer).audioFile())
        failedFiles[getSourceId (layer).toString()] = file->getLastModificationTime();
}

bool SourceBank::hasFailed (const SourceId& id) const
{
    const auto failure = failedFiles.find (id.toString());
    if (failure == failedFiles.end())
        return false;

    // A file that changed since it failed (mended, or copied over) is worth another try.
    const auto file = id.audioFile();
    return file.has_value() && file->getLastModificationTime() == failure->second;
}

juce::String SourceBank::problemReport (int layer, const juce::String& what) const
{
    const auto problem = getSourceProblem (layer);
    if (problem == ambient::SourceProblem::none)
        return {};

    return what + " cannot be used (" + ambient::describeProblem (problem) + "); playing "
         + builtinName (fallbackBuiltin (layer)) + " instead";
}

juce::String SourceBank::getSourceName (int layer) const
{
    return getSourceId (layer).name();
}

//==============================================================================
void SourceBank::rescanLibrary()
{
    libraryFiles.clear();

    if (libraryFolder.isDirectory())
    {
        // Extensions are compared without case, as setSource does: JUCE's wildcards are
        // case-sensitive on Linux and would hide "TAKE1.WAV" from the dice. Linked folders
        // are not entered: a link back up the tree would keep this scan going forever.
        for (const auto& entry : juce::RangedDirectoryIterator (libraryFolder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
            if (entry.getFile().hasFileExtension (ambient::sampleFileExtensions))
                libraryFiles.add (entry.getFile().getFullPathName());

        std::sort (libraryFiles.begin(), libraryFiles.end(),
                   [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });
    }

    lastLibraryScan = juce::Time::getMillisecondCounter();
    libraryScanned = true;
}

void SourceBank::setLibraryFolder (const juce::File& folder)
{
    libraryFolder = folder;
    rescanLibrary();
}

void SourceBank::scanLibraryIfDue()
{
    if (! libraryScanned || juce::Time::getMillisecondCounter() - lastLibraryScan > libraryRescanMilliseconds)
        rescanLibrary();
}

std::vector<SourceId> SourceBank::sourceCandidates() const
{
    std::vector<SourceId> candidates;

    for (const auto& path : libraryFiles)
        if (const auto id = SourceId::parse (path); ! hasFailed (id))
            candidates.push_back (id);

    if (candidates.empty())
        for (int i = 0; i < builtinCount; ++i)
            candidates.push_back (SourceId::builtin (i));

    return candidates;
}

void SourceBank::diceSources()
{
    owner.undoableStep ([this] { randomizeSource (-1, diceRandom); });
}

void SourceBank::randomizeSource (int layer, juce::Random& generator)
{
    scanLibraryIfDue();
    const auto candidates = sourceCandidates();

    if (layer >= 0)
    {
        const auto l = layerIndex (layer);
        setSourceInternal ((int) l, pickCandidate (candidates, generator, getSourceId ((int) l), getSourceId (1 - (int) l)));
        return;
    }

    const auto pickA = pickCandidate (candidates, diceRandom, getSourceId (0), getSourceId (0));
    const auto pickB = pickCandidate (candidates, diceRandom, getSourceId (1), pickA);
    setSourceInternal (0, pickA);
    setSourceInternal (1, pickB);
}

void SourceBank::stepSource (int layer, int delta)
{
    scanLibraryIfDue();

    const auto candidates = sourceCandidates();
    const auto n = (int) candidates.size();

    if (n == 0)
        return;

    // From a library file that is not a candidate (it failed), the step goes to its usable
    // neighbours in the library's order, counted by the candidates that come before it.
    const auto current = getSourceId (layer);
    const auto place = libraryFiles.indexOf (current.toString());
    const auto before = place < 0 ? 0 : (int) std::count_if (candidates.begin(), candidates.end(),
                                                             [this, place] (const SourceId& c) { return libraryFiles.indexOf (c.toString()) < place; });
    const auto found = std::find (candidates.begin(), candidates.end(), current);
    const auto d = found != candidates.end() ? (int) std::distance (candidates.begin(), found)
                                             : (delta > 0 ? before - 1 : before);

    setSource (layer, candidates[(size_t) (((n + d + delta) % n + n) % n)]);
}

//==============================================================================
void SourceBank::writeState (juce::ValueTree& extra) const
{
    extra.setProperty (layerAProperty, getSourceId (0).toString(), nullptr);
    extra.setProperty (layerBProperty, getSourceId (1).toString(), nullptr);
}

void SourceBank::readState (const juce::ValueTree& extra)
{
    if (! extra.isValid())
        return;

    const auto a = SourceId::parse (extra.getProperty (layerAProperty, defaultSource (0).toString()).toString());
    const auto b = SourceId::parse (extra.getProperty (layerBProperty, defaultSource (1).toString()).toString());

    if (a != getSourceId (0) || isSourceMissing (0))
        setSourceInternal (0, a);
    if (b != getSourceId (1) || isSourceMissing (1))
        setSourceInternal (1, b);
}

void SourceBank::loadProgram (int programIndex)
{
    const auto& presets = factoryPresets();

    if (programIndex == 0)
    {
        setSourceInternal (0, defaultSource (0));
        setSourceInternal (1, defaultSource (1));
    }
    else if (programIndex >= 1 && programIndex - 1 < (int) presets.size())
    {
        const auto& preset = presets[(size_t) programIndex - 1];
        setSourceInternal (0, SourceId::builtin (preset.sourceA));
        setSourceInternal (1, SourceId::builtin (preset.sourceB));
    }
}

} // namespace velunde
