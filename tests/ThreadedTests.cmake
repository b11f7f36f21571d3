# The tests in which the audio, loader, host and message threads meet, which the thread-sanitizer
# run takes (scripts/tsan.sh): each entry is a test file and, after "|", its tests to run as a
# GoogleTest filter. Only these files and tests/support/ are compiled in that build, and the
# run's filter is written from the same entries into threaded-tests.filter in the build folder.
set(TAVRIN_THREADED_TESTS
    # programs and state from host threads while audio runs
    "engine/HostThreadsTest.cpp|HostThreads.*"
    # built-in sets rendered from several threads at once
    "engine/BuiltinLibraryTest.cpp|BuiltinLibrary.*"
    # the loader thread decoding while sources change
    "engine/SourcesTest.cpp|SampleLoaderThread.*:SourceFiles.*:SourceFailures.*:StaleLoads.*:ReusedStorage.*:ExtraState.*"
    # the hand-over of source data to the audio thread
    "engine/SourceSlotTest.cpp|SlotRig.*"
    # the editor opened and closed while audio renders
    "framework/EditorShellTest.cpp|EditorLifetime.*"
    "framework/UndoTest.cpp|UndoHistory.RecordingIsIgnoredOffTheMessageThread"
    # everything at once, for a short while
    "engine/SoakTest.cpp|Soak.*")
