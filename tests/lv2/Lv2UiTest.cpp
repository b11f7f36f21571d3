// The LV2 UI as an X11 host embeds it: the product's editor inside the host's window, a knob
// moved with the mouse written to the host's port between touches, a port the host changes set
// on the sound, the host's window sized to the editor.

#include "tests/lv2/Lv2TestInstance.h"
#include "tests/mouse/Pointer.h"
#include "tests/support/Requirements.h"
#include "tests/support/StateFixture.h"

#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace
{
    using lv2_host::Lv2TestInstance;
    using lv2_host::Lv2World;

    /** What the UI told the host, in order. */
    struct HostRecord
    {
        struct Write { uint32_t port; float value; };
        std::vector<Write> writes;
        std::vector<std::pair<uint32_t, bool>> touches;
        std::vector<std::pair<int, int>> sizes;
        Lv2TestInstance* instance = nullptr;
        // Filled in port index order, so write() can turn the index the UI gives it into the
        // symbol that control() takes.
        std::vector<std::string> symbols;
    };

    // Loads the plug-in's first UI into this process and plays the host to it. The constructor
    // returns early when the library or its descriptor can't be had, leaving handleUi null, so
    // check valid() before any call that reaches the UI. The features point at members of this
    // object, so it has to stay in place while the UI lives.
    class EmbeddedUi
    {
    public:
        /** A scale of 0 offers the UI no ui:scaleFactor. */
        EmbeddedUi (Lv2World& world, const LilvPlugin* plugin, Lv2TestInstance& instance, LilvInstance* handle, float scale = 0.0f)
            : display (XOpenDisplay (nullptr)), scaleFactor (scale)
        {
            record.instance = &instance;
            for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
                record.symbols.push_back (lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i))));

            parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 900, 0, 0, 0);
            XStoreName (display, parent, "LV2 test host");
            XMapWindow (display, parent);
            // Waits until the server has handled the requests: a UI with an X connection of its
            // own could otherwise be given the id of a window that does not exist yet.
            XSync (display, False);

            LilvUIs* uis = lilv_plugin_get_uis (plugin);
            const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
            char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
            library = dlopen (binary, RTLD_NOW | RTLD_LOCAL);
            lilv_free (binary);
            lilv_uis_free (uis);
            if (library == nullptr)
                return;

            const auto entry = reinterpret_cast<const LV2UI_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2ui_descriptor"));
            descriptor = entry != nullptr ? entry (0) : nullptr;
            if (descriptor == nullptr)
                return;

            // Gives the UI the running plug-in itself, not a copy, so the instance has to outlive
            // the UI. The tests declare the instance first, which destroys it last.
            instanceAccess = { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (handle) };
            parentFeature = { LV2_UI__parent, reinterpret_cast<void*> (parent) };
            // The option holds the address of scaleFactor, hence a member and not the
            // constructor's argument. uiOptions[1] stays zero and ends the list.
            uiOptions[0] = { LV2_OPTIONS_INSTANCE, 0, world.map (LV2_UI__scaleFactor), sizeof (float), world.map (LV2_ATOM__Float), &scaleFactor };
            const LV2_Feature options { LV2_OPTIONS__options, uiOptions };
            // A UI reads this list up to the first null. Without a scale the options entry is
            // itself null and ends the list one place early, so it has to stay the last real
            // entry. Of the world's features only the first, the URID map, is passed on.
            const LV2_Feature* features[] { &world.features()[0][0], &instanceAccess, &parentFeature, &resizeFeature, &touchFeature,
                                            scale > 0.0f ? &options : nullptr, nullptr };
            handleUi = descriptor->instantiate (descriptor, TAVRIN_LV2_URI, "", write, &record, &widget, features);
            idleInterface = handleUi != nullptr ? static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface)) : nullptr;
        }

        ~EmbeddedUi()
        {
            // The order matters: cleanup runs code from the library, so it comes before dlclose,
            // and it lets the UI take down its own window before destroying the parent would take
            // the child windows with it.
            if (handleUi != nullptr)
                descriptor->cleanup (handleUi);
            if (library != nullptr)
                dlclose (library);
            XDestroyWindow (display, parent);
            XCloseDisplay (display);
        }

        bool valid() const { return handleUi != nullptr && idleInterface != nullptr && widget != nullptr; }

        /** The host's side for a while: idle calls and audio blocks, as a host's threads make them. */
        void runFor (int milliseconds)
        {
            // One thread plays both sides in turn: an idle call, a render, then a sleep of 10 ms,
            // so 500 ms makes at most about fifty rounds.
            for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; juce::Time::getMillisecondCounter() < end;)
            {
                idleInterface->idle (handleUi);
                record.instance->render (1);
                juce::Thread::sleep (10);
            }
        }

        // Format 0 is LV2's plain float for a control port. This tells the UI alone; the
        // instance's own port keeps its value.
        void portEvent (uint32_t port, float value) { descriptor->port_event (handleUi, port, sizeof (float), 0, &value); }

        /** Where a point of the editor is on the screen. */
        juce::Point<int> onScreen (int x, int y) const
        {
            int rootX = 0, rootY = 0;
            ::Window child {};
            // The UI hands back its X window id in the widget pointer. XTranslateCoordinates
            // insists on a place for the child window, which is not used here.
            XTranslateCoordinates (display, (::Window) reinterpret_cast<uintptr_t> (widget), DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            return { rootX, rootY };
        }

        HostRecord record;

    private:
        static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
        {
            auto& r = *static_cast<HostRecord*> (controller);
            // Only plain floats are port values here; anything else is dropped without a record.
            if (protocol != 0 || size != sizeof (float))
                return;
            const auto value = *static_cast<const float*> (buffer);
            r.writes.push_back ({ port, value });
            r.instance->control (r.symbols.at (port).c_str()) = value;   // as a host sets its port
        }

        Display* display;
        float scaleFactor;
        LV2_Options_Option uiOptions[2] {};
        ::Window parent {};
        void* library = nullptr;
        const LV2UI_Descriptor* descriptor = nullptr;
        LV2UI_Handle handleUi = nullptr;
        LV2UI_Widget widget = nullptr;
        const LV2UI_Idle_Interface* idleInterface = nullptr;
        LV2_Feature instanceAccess {}, parentFeature {};
        // Only notes the size and reports success with 0; the parent window keeps its 1200 by 900.
        // As a member initialiser it is ready before the constructor's body, so a request made
        // inside instantiate is recorded too.
        LV2UI_Resize resize { &record, [] (LV2UI_Feature_Handle h, int w, int height)
                              { static_cast<HostRecord*> (h)->sizes.push_back ({ w, height }); return 0; } };
        LV2UI_Touch touch { &record, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed)
                            { static_cast<HostRecord*> (h)->touches.push_back ({ port, grabbed }); } };
        LV2_Feature resizeFeature { LV2_UI__resize, &resize }, touchFeature { LV2_UI__touch, &touch };
    };

    /** A parameter's plain value in the plug-in's state; NaN when it has none. */
    double saved (Lv2TestInstance& instance, const char* id)
    {
        const auto tree = instance.stateTree();
        auto* param = tree != nullptr ? tree->getChildByAttribute ("id", id) : nullptr;
        // NaN fails every EXPECT_NEAR, so a parameter missing from the state can't pass as a
        // match.
        return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
    }

    Lv2World& world()
    {
        // Built on the first call and shared by the tests, so the bundle is loaded once and a URI
        // keeps one id throughout.
        static Lv2World w (TAVRIN_LV2_BUNDLE);
        return w;
    }
}

TEST (Lv2Ui, EditorInTheHostWindowKeepsTheHostPortsInStep)
{
    if (std::getenv ("DISPLAY") == nullptr || ! mouse::pointerAvailable())
    {
        TAVRIN_CANNOT_RUN ("no display with xdotool to embed the UI in");
    }

    const auto* plugin = world().plugin (TAVRIN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    Lv2TestInstance instance (world(), plugin);
    ASSERT_TRUE (instance.valid());
    instance.render (1);

    EmbeddedUi ui (world(), plugin, instance, instance.handle());
    ASSERT_TRUE (ui.valid());
    // Long enough for the editor to open and ask for its size, and for an unwanted write to show
    // itself.
    ui.runFor (1500);

    ASSERT_FALSE (ui.record.sizes.empty()) << "the UI asks the host for the editor's size";
    // The UI may ask more than once; the last request is the size the knob's place is worked out
    // from below.
    const auto [width, height] = ui.record.sizes.back();
    EXPECT_GE (width, 600);
    EXPECT_GE (height, 400);
    EXPECT_TRUE (ui.record.writes.empty()) << "nothing to write while the ports agree with the sound";

    // The host moves a port: the sound follows from the UI at once, and nothing is echoed.
    const auto cutoff = instance.portIndex ("cutoff");
    // The instance's port is not set here, so the new value has to reach the sound by way of the
    // UI.
    ui.portEvent (cutoff, 500.0f);
    ui.runFor (200);
    EXPECT_NEAR (saved (instance, "cutoff"), 500.0, 1.0e-3);
    EXPECT_TRUE (ui.record.writes.empty()) << "the host's own value is not written back to it";

    // Automation the audio thread applies is the host's too: not echoed either, or a host in
    // touch mode would record it as the user's.
    instance.control ("reso") = 55.0f;
    ui.runFor (300);
    EXPECT_NEAR (saved (instance, "reso"), 55.0, 1.0e-3);
    EXPECT_TRUE (ui.record.writes.empty()) << "automation is not written back to the host";

    // A knob dragged up with the mouse: Abyss Amount, in the Abyss panel's first column.
    const auto abyss = instance.portIndex ("abyss");
    // Fractions of the editor's size keep the aim on the knob at any scale: an editor of 1000 by
    // 600 gives the point 91, 322. Screen y grows downwards, so the drag's -60 is upwards.
    const auto knob = ui.onScreen ((int) std::lround (width * 0.0906), (int) std::lround (height * 0.537));
    mouse::drag (knob, knob.translated (0, -60));
    ui.runFor (500);

    std::vector<float> abyssWrites;
    for (const auto& w : ui.record.writes)
        if (w.port == abyss)
            abyssWrites.push_back (w.value);
    ASSERT_FALSE (abyssWrites.empty()) << "the drag reaches the host as writes to the abyss port";
    EXPECT_GT (abyssWrites.back(), 45.0f);
    // The record goes back to the opening of the UI, so the first entry also shows that neither
    // the port event nor the automation began a gesture.
    EXPECT_EQ (ui.record.touches.front(), std::make_pair (abyss, true)) << "the host hears of the gesture first";
    EXPECT_EQ (ui.record.touches.back(), std::make_pair (abyss, false));
    EXPECT_NEAR (saved (instance, "abyss"), abyssWrites.back(), 1.0e-3) << "the sound has the value the host holds";
}

TEST (Lv2Ui, OpeningAfterARestoreTellsTheHostTheRestoredValues)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        TAVRIN_CANNOT_RUN ("no display to embed the UI in");
    }

    // A session of JUCE's wrapper holds no port values: the host's ports stay at their defaults
    // while the sound is the session's, until the UI tells the host.
    const auto* plugin = world().plugin (TAVRIN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    // The null subject makes lilv read the state described under the file's own URI. The map has
    // to be the one the instance uses, as the state's keys are stored as its ids.
    LilvState* session = lilv_state_new_from_file (world().get(), world().uridMap(), nullptr,
                                                   TAVRIN_TEST_FIXTURES "/juce-lv2-session/state.ttl");
    ASSERT_NE (session, nullptr);
    Lv2TestInstance instance (world(), plugin);
    ASSERT_TRUE (instance.valid());
    instance.apply (session);
    lilv_state_free (session);
    instance.render (1);

    EmbeddedUi ui (world(), plugin, instance, instance.handle());
    ASSERT_TRUE (ui.valid());
    // Sent before the first idle call, while the ports still differ from the restored sound. Taken
    // like the cutoff event in the test above, they would put the sound back to the defaults.
    for (const auto& [id, plain] : state_fixture::parameters())
        ui.portEvent (instance.portIndex (id), instance.control (id));   // the host's first events carry its defaults
    ui.runFor (500);

    for (const auto& [id, plain] : state_fixture::parameters())
    {
        // The relative part scales with the value and the fixed part keeps a value of 0 testable.
        // For 1000 the port may be off by 0.1001, the sound by 0.01001.
        EXPECT_NEAR (instance.control (id), plain, std::abs (plain) * 1.0e-4 + 1.0e-4) << id << " on the host's port";
        EXPECT_NEAR (saved (instance, id), plain, std::abs (plain) * 1.0e-5 + 1.0e-5) << id << " in the sound";
    }
}

TEST (Lv2Ui, TakesTheHostsScaleFactor)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        TAVRIN_CANNOT_RUN ("no display to embed the UI in");
    }

    const auto* plugin = world().plugin (TAVRIN_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    std::pair<int, int> sizes[2];
    for (int i = 0; i < 2; ++i)
    {
        Lv2TestInstance instance (world(), plugin);
        ASSERT_TRUE (instance.valid());
        // The first round offers no scale factor and gives the size to compare with. Both objects
        // are gone before the next round opens its own.
        EmbeddedUi ui (world(), plugin, instance, instance.handle(), i == 0 ? 0.0f : 1.5f);
        ASSERT_TRUE (ui.valid());
        ui.runFor (300);
        ASSERT_FALSE (ui.record.sizes.empty());
        sizes[i] = ui.record.sizes.back();
    }
    // Two pixels of leeway for rounding: a width of 801 would become 1201.5, which no window can
    // have.
    EXPECT_NEAR (sizes[1].first, sizes[0].first * 1.5, 2.0) << "a screen at 150 % gets an editor at 150 %";
    EXPECT_NEAR (sizes[1].second, sizes[0].second * 1.5, 2.0);
}
