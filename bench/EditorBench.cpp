// The product editor's drawing cost, Release build, JUCE's software renderer:
//   Editor/FullPaint/100, /200   one complete paint of the window at 872 x 592 and at twice
//                                that (aim at 1x: under 8 ms); caches warm, as on every frame
//                                after the first.
//   Editor/FramePlaying          one animation frame with notes playing: every animated view
//                                steps, and what asked to repaint is painted.
//                                repainted = share of the window's area repainted per frame.
//   Editor/FrameIdle             the same with nothing playing (aim: nothing repainted).
// Run it under a display (xvfb-run) like the tests; x_target is the aim over the figure.

#include "editor/VelundeEditor.h"

#include <benchmark/benchmark.h>

namespace
{
    /** One instrument with its window, for the whole run; built once, as a host does. */
    struct Session
    {
        Session()
        {
            processor.prepareToPlay (48000.0, 512);
            editor = std::make_unique<velunde::VelundeEditor> (processor);
        }

        ~Session()
        {
            processor.editorBeingDeleted (editor.get());
        }

        void render (const juce::MidiBuffer& midi)
        {
            juce::MidiBuffer events (midi);
            processor.processBlock (buffer, events);
        }

        std::vector<zt::AnimatedComponent*> views()
        {
            return { &editor->ripple, &editor->box (0), &editor->box (1) };
        }

        double repaintedPixels()
        {
            double sum = 0.0;
            for (auto* v : views())
                sum += v->getRepaintedPixels();
            return sum;
        }

        /** Steps every view one frame and paints the ones that asked for it, over the
            window's background as the window would. */
        void frame (juce::Graphics& g)
        {
            std::vector<double> before;
            for (auto* v : views())
                before.push_back (v->getRepaintedPixels());

            editor->ripple.step (1.0 / 60.0);
            editor->box (0).step (1.0 / 60.0);
            editor->box (1).step (1.0 / 60.0);

            for (size_t i = 0; i < before.size(); ++i)
            {
                auto* v = views()[i];
                if (v->getRepaintedPixels() == before[i])
                    continue;
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (v->getBounds());
                editor->paint (g);
                g.setOrigin (v->getPosition());
                v->paintEntireComponent (g, true);
            }
        }

        juce::ScopedJuceInitialiser_GUI juce;
        velunde::VelundeProcessor processor;
        std::unique_ptr<velunde::VelundeEditor> editor;
        juce::AudioBuffer<float> buffer { 2, 512 };
    };

    Session& session()
    {
        static Session s;
        return s;
    }

    void fullPaint (benchmark::State& state)
    {
        auto& s = session();
        const auto scale = (float) state.range (0) / 100.0f;
        s.editor->setSize (juce::roundToInt (872 * scale), juce::roundToInt (592 * scale));
        juce::Image image (juce::Image::ARGB, s.editor->getWidth(), s.editor->getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics warm (image);
            s.editor->paintEntireComponent (warm, true);
        }

        for (auto _ : state)
        {
            juce::Graphics g (image);
            s.editor->paintEntireComponent (g, true);
        }
        if (state.range (0) == 100)   // 8 ms over the time of one paint
            state.counters["x_target"] = benchmark::Counter (0.008 * (double) state.iterations(), benchmark::Counter::kIsRate);
        s.editor->setSize (872, 592);
    }

    void frames (benchmark::State& state, bool playing)
    {
        auto& s = session();
        s.editor->setSize (872, 592);
        juce::Image image (juce::Image::ARGB, 872, 592, true, juce::SoftwareImageType());
        juce::Random random (7);

        // Idle: whatever played before is stopped and no more audio comes, so the glow falls
        // back and resting drops wait; that is an open window in a stopped transport.
        juce::MidiBuffer notes;
        if (! playing)
            notes.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        s.render (notes);
        for (int i = 0; i < 600; ++i)
        {
            juce::Graphics g (image);
            s.frame (g);
        }

        const auto start = s.repaintedPixels();
        int n = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            notes.clear();
            if (playing && n % 20 == 0)
                notes.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (60), (juce::uint8) (40 + random.nextInt (80))), 0);
            if (playing)
                s.render (notes);
            ++n;
            state.ResumeTiming();

            juce::Graphics g (image);
            s.frame (g);
        }
        state.counters["repainted"] = (s.repaintedPixels() - start) / ((double) state.iterations() * 872.0 * 592.0);
    }
} // namespace

BENCHMARK (fullPaint)->Name ("Editor/FullPaint")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (frames, playing, true)->Name ("Editor/FramePlaying")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (frames, idle, false)->Name ("Editor/FrameIdle")->Unit (benchmark::kMicrosecond);
