// The bundle's moduleinfo.json, which hosts read in place of loading the module, says what the
// module's factory says, and the snapshots it names are pictures in the bundle.

#include "HostedBundle.h"

// The SDK's headers, which JUCE ships, are not held to our warnings.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wshadow-field", "-Wextra-semi", "-Wpedantic")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
    // The configured path may be the bundle or something inside it, so this climbs to the nearest
    // directory ending in .vst3. From X.vst3/Contents/arch/X.so that takes three steps.
    juce::File bundleRoot()
    {
        auto f = hostedBundle();
        // A file with the extension does not count, only a directory. The root is its own parent,
        // which ends the climb when nothing matches.
        while (! (f.isDirectory() && f.hasFileExtension ("vst3")) && f.getParentDirectory() != f)
            f = f.getParentDirectory();
        return f;
    }

    // Takes the first file under Contents that is not in Resources, so it relies on the module
    // being the only such file. Gives an invalid File when there is none.
    juce::File moduleIn (const juce::File& bundle)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (bundle.getChildFile ("Contents"), true, "*",
                                                                juce::File::findFiles))
            if (! entry.getFile().isAChildOf (bundle.getChildFile ("Contents/Resources")))
                return entry.getFile();
        return {};
    }

    juce::String cidText (const Steinberg::TUID cid)
    {
        // The text a host writes of a class ID: its four words in hexadecimal, as FUID prints them.
        Steinberg::FUID fuid = Steinberg::FUID::fromTUID (cid);
        // Room for 32 hexadecimal digits and the terminating zero.
        Steinberg::char8 text[40] {};
        fuid.toString (text);
        return juce::String (text);
    }

    // Loads the module by hand and holds its factory for the object's lifetime. If a step fails,
    // factory stays null, which the test asserts against.
    struct Factory
    {
        // Closed by its own destructor, which runs after the body of ~Factory, so the module's
        // code is still loaded for release and ModuleExit.
        juce::DynamicLibrary library;
        Steinberg::IPluginFactory2* factory = nullptr;

        explicit Factory (const juce::File& module)
        {
            if (! library.open (module.getFullPathName()))
                return;
            using Entry = bool (*) (void*);
            // The module's Linux entry point takes the library handle and has to run before the
            // factory is requested.
            if (auto* entry = (Entry) library.getFunction ("ModuleEntry"))
                entry (library.getNativeHandle());
            using GetFactory = Steinberg::IPluginFactory* (*)();
            // queryInterface adds a reference to what it returns; the destructor gives it back.
            if (auto* get = (GetFactory) library.getFunction ("GetPluginFactory"))
                if (auto* base = get())
                    base->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory);
        }

        // Undoes the set-up in reverse: the factory goes first, while the module is still
        // initialised, then ModuleExit.
        ~Factory()
        {
            if (factory != nullptr)
                factory->release();
            using Exit = bool (*)();
            if (auto* exit = (Exit) library.getFunction ("ModuleExit"))
                exit();
        }
    };

    // Compares the JSON with the live factory field by field, matching classes by index, so they
    // must be listed in the factory's own order.
    TEST (ModuleInfo, ListsTheFactorysClassesAndItsSnapshots)
    {
        const auto bundle = bundleRoot();
        const auto resources = bundle.getChildFile ("Contents/Resources");
        const auto info = juce::JSON::parse (resources.getChildFile ("moduleinfo.json"));
        // A missing or malformed file parses to something other than an object and stops here.
        ASSERT_TRUE (info.isObject()) << resources.getFullPathName();

        Factory module (moduleIn (bundle));
        ASSERT_NE (module.factory, nullptr) << moduleIn (bundle).getFullPathName();

        Steinberg::PFactoryInfo factoryInfo {};
        ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), Steinberg::kResultOk);
        EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), juce::String (factoryInfo.vendor));
        EXPECT_EQ ((bool) info["Factory Info"]["Flags"]["Unicode"], (factoryInfo.flags & Steinberg::PFactoryInfo::kUnicode) != 0);

        const auto* classes = info["Classes"].getArray();
        ASSERT_NE (classes, nullptr);
        // Equal counts make every index in the loop valid on both sides.
        ASSERT_EQ (classes->size(), module.factory->countClasses());
        for (int i = 0; i < classes->size(); ++i)
        {
            Steinberg::PClassInfo2 c {};
            ASSERT_EQ (module.factory->getClassInfo2 (i, &c), Steinberg::kResultOk);
            const auto& listed = (*classes)[i];
            EXPECT_EQ (listed["CID"].toString(), cidText (c.cid));
            EXPECT_EQ (listed["Category"].toString(), juce::String (c.category));
            EXPECT_EQ (listed["Name"].toString(), juce::String (c.name));
            EXPECT_EQ (listed["Vendor"].toString(), juce::String (c.vendor));
            EXPECT_EQ (listed["Version"].toString(), juce::String (c.version));
            EXPECT_EQ (listed["SDKVersion"].toString(), juce::String (c.sdkVersion));
            EXPECT_EQ ((int) listed["Class Flags"], (int) c.classFlags);
            EXPECT_EQ ((int) listed["Cardinality"], (int) c.cardinality);
            juce::StringArray subCategories;
            for (const auto& s : *listed["Sub Categories"].getArray())
                subCategories.add (s.toString());
            // The JSON holds a list where the factory has one string: "Instrument" and "Synth"
            // would have to match "Instrument|Synth".
            EXPECT_EQ (subCategories.joinIntoString ("|"), juce::String (c.subCategories));

            for (const auto& snapshot : *listed["Snapshots"].getArray())
            {
                const auto picture = resources.getChildFile (snapshot["Path"].toString());
                const auto image = juce::ImageFileFormat::loadFrom (picture);
                ASSERT_TRUE (image.isValid()) << picture.getFullPathName();
                // The minimum width grows with the scale factor: 600 pixels at 1, 1200 at 2.
                EXPECT_GE (image.getWidth(), (int) (600 * (double) snapshot["Scale Factor"])) << picture.getFullPathName();
            }
        }
        // The loop above passes over an empty snapshot list without checking anything, so the
        // first class's count is fixed here.
        EXPECT_EQ ((*classes)[0]["Snapshots"].size(), 2);
    }
}
