/*
 * Exports the two C entry points through which a host finds the plugin and its UI, each handing
 * out one static descriptor. The descriptors' functions turn the host's opaque handle back into an
 * object and pass the call on to Lv2Instance or Lv2Ui. A UI is built on an existing instance,
 * which it reaches through the instance-access feature, so both live in one process and the
 * instance must outlive its UI.
 */
#include "plugin/lv2/Lv2Bundle.h"
#include "plugin/lv2/Lv2Features.h"
#include "plugin/lv2/Lv2Instance.h"
#include "plugin/lv2/Lv2Ui.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>

namespace velunde::lv2
{

namespace
{
    // The handles are the pointers that Lv2Instance::create and instantiateUi() returned. They
    // have to become void* from exactly these types, as the casts back adjust no address.
    Lv2Instance& instanceOf (LV2_Handle handle) { return *static_cast<Lv2Instance*> (handle); }
    Lv2Ui& uiOf (LV2UI_Handle handle)           { return *static_cast<Lv2Ui*> (handle); }

    // The table is static because the host keeps using the returned address. Null tells the host
    // that an extension is not supported.
    const void* pluginExtension (const char* uri)
    {
        static const LV2_State_Interface state {
            [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle sh, uint32_t, const LV2_Feature* const*)
            { return instanceOf (h).save (store, sh); },
            [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle sh, uint32_t, const LV2_Feature* const*)
            { return instanceOf (h).restore (retrieve, sh); }
        };

        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    const void* uiExtension (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return uiOf (h).idle(); } };
        // The struct's own handle stays null: for a resize function that the UI offers, the host
        // passes the UI's handle, which the lambda casts back.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle h, int width, int height)
                                                    { return uiOf (h).hostResized (width, height); } };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;

        return std::strcmp (uri, LV2_UI__resize) == 0 ? &resize : nullptr;
    }

    /** The host's scale for its UIs (on a high-resolution screen), 1 when it names none. */
    float scaleFactor (const LV2_Feature* const* features)
    {
        const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);
        const auto* option = featureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);

        // Option keys are mapped numbers, so without a map none can be recognised.
        if (map == nullptr)
            return 1.0f;

        const auto key = map->map (map->handle, LV2_UI__scaleFactor);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);

        // An option with key 0 ends the array. Type and size are checked before the value is read,
        // and the result is held between 0.5 and 4, so a host that names 8 gets 4.
        for (; option != nullptr && option->key != 0; ++option)
            if (option->key == key && option->type == floatType && option->size == sizeof (float) && option->value != nullptr)
                return juce::jlimit (0.5f, 4.0f, juce::readUnaligned<float> (option->value));

        return 1.0f;
    }

    LV2UI_Handle instantiateUi (LV2UI_Write_Function write, LV2UI_Controller controller,
                                LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // The UI's JUCE runs on the host's UI thread from here on.
        const HostEventLoop eventLoop;
        auto* instance = featureData<Lv2Instance*> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = featureData<void*> (features, LV2_UI__parent);

        // Null tells the host that no UI could be made. Resize and touch are optional and may stay
        // null in the Host below.
        if (instance == nullptr || parent == nullptr)
            return nullptr;

        const Lv2Ui::Host host { write, controller, featureData<const LV2UI_Resize*> (features, LV2_UI__resize),
                                 featureData<const LV2UI_Touch*> (features, LV2_UI__touch), scaleFactor (features) };
        return new Lv2Ui (*instance, host, parent, widget);
    }
}

} // namespace velunde::lv2

using namespace velunde::lv2;

// Hosts count the index up from 0 until they get null. The URI string is static and declared
// before the descriptor, which holds a raw pointer to its text.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const juce::String uri = Bundle::pluginUri();
    // The functions stand in the order of LV2_Descriptor's members. A null from create() reaches
    // the host as a failed instantiation; otherwise the host owns the instance until the cleanup
    // function deletes it.
    static const LV2_Descriptor descriptor {
        uri.toRawUTF8(),
        [] (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle
        { return Lv2Instance::create (rate, features); },
        [] (LV2_Handle h, uint32_t port, void* data) { instanceOf (h).connect (port, data); },
        [] (LV2_Handle h) { instanceOf (h).activate(); },
        [] (LV2_Handle h, uint32_t numSamples) { instanceOf (h).run (numSamples); },
        [] (LV2_Handle h) { instanceOf (h).deactivate(); },
        [] (LV2_Handle h) { delete &instanceOf (h); },
        pluginExtension
    };
    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const juce::String uri = Bundle::uiUri();
    static const LV2UI_Descriptor descriptor {
        uri.toRawUTF8(),
        [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
            LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
        { return instantiateUi (write, controller, widget, features); },
        [] (LV2UI_Handle h)
        {
            // Held until after the delete, so that this thread is still JUCE's message thread
            // while the editor and its window are torn down.
            const HostEventLoop eventLoop;
            delete &uiOf (h);
        },
        [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        { uiOf (h).portEvent (port, size, format, buffer); },
        uiExtension
    };
    return index == 0 ? &descriptor : nullptr;
}
