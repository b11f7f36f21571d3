// Reads the event loop's list of descriptors, which JUCE keeps internal to its plug-in wrappers.
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "plugin/MessageThreadWake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace velunde
{

namespace
{
    /** The longest a parked thread waits: how late it sees that it should stop. */
    constexpr int parkMilliseconds = 10;

    /** A descriptor kept readable so that JUCE's loop calls back to park instead of napping.
        Held by the loop's callback too, which may still run once after it is unregistered. */
    struct WakeDescriptor
    {
        WakeDescriptor() : fd (::eventfd (1, EFD_NONBLOCK | EFD_CLOEXEC)) {}
        ~WakeDescriptor()                   { if (fd >= 0) ::close (fd); }

        void arm() const noexcept           { [[maybe_unused]] const auto r = ::eventfd_write (fd, 1); }
        void disarm() const noexcept        { eventfd_t count; [[maybe_unused]] const auto r = ::eventfd_read (fd, &count); }

        const int fd;
        std::atomic<bool> live { true };

        JUCE_DECLARE_NON_COPYABLE (WakeDescriptor)
    };

    /** JUCE's own plug-in message thread is a JUCE thread; a host's thread running the loop,
        once an editor is attached to it, is not. */
    bool onPluginMessageThread()
    {
        return juce::Thread::getCurrentThread() != nullptr
            && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    /** A thread told to stop goes round its loop at once: JUCE stops its message thread by
        posting a quit message, then waits for it to end. */
    bool mayPark()
    {
        return onPluginMessageThread()
            && ! juce::Thread::currentThreadShouldExit()
            && ! juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    }

    /** Ends a park when JUCE tells its thread to stop, which it does without a message when a
        host's loop takes over. Never freed: the thread it listens to may outlive everything
        else here. */
    struct StopSignal final : juce::Thread::Listener
    {
        /** Wakes the parked thread, then gives it a moment to end: JUCE looks whether it has
            ended every 2 ms, and a woken thread ends in microseconds. */
        void exitSignalSent() override
        {
            [[maybe_unused]] const auto r = ::eventfd_write (fd, 1);

            auto* const stopping = thread.load();
            if (stopping == nullptr || stopping == juce::Thread::getCurrentThread())
                return;

            for (int i = 0; i < 100 && stopping->isThreadRunning(); ++i)
                std::this_thread::sleep_for (std::chrono::microseconds (10));
        }

        void listenTo (juce::Thread& parking)
        {
            thread = &parking;
            parking.addListener (this);
        }

        void clear() const noexcept         { eventfd_t count; [[maybe_unused]] const auto r = ::eventfd_read (fd, &count); }

        static StopSignal& get()
        {
            static auto* const signal = new StopSignal();
            return *signal;
        }

        const int fd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        std::atomic<juce::Thread*> thread { nullptr };   // the one JUCE message thread there is
    };

    /** Waits until one of the loop's other descriptors has something to read, which JUCE's
        loop then dispatches, until the thread is told to stop, or until the park ends. */
    void park (int own)
    {
        auto& stop = StopSignal::get();
        stop.listenTo (*juce::Thread::getCurrentThread());

        std::vector<pollfd> waitOn { { stop.fd, POLLIN, 0 } };
        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fd != own)
                waitOn.push_back ({ fd, POLLIN, 0 });

        if (! juce::Thread::currentThreadShouldExit())
            ::poll (waitOn.data(), (nfds_t) waitOn.size(), parkMilliseconds);

        stop.clear();
    }

    /** Lives until JUCE shuts down, after its message thread has stopped. While a host's
        thread runs the loop the descriptor stays unreadable; once JUCE's own thread runs it
        again, a timer arms it again. */
    class Waker final : public juce::DeletedAtShutdown, private juce::Timer
    {
    public:
        Waker()
        {
            auto made = std::make_shared<WakeDescriptor>();
            if (made->fd < 0)
                return;

            descriptor = made;
            juce::LinuxEventLoop::registerFdCallback (made->fd, [made] (int) { respond (*made); });
        }

        ~Waker() override
        {
            if (descriptor != nullptr)
            {
                descriptor->live = false;
                juce::LinuxEventLoop::unregisterFdCallback (descriptor->fd);
            }

            clearSingletonInstance();
        }

        JUCE_DECLARE_SINGLETON (Waker, false)

    private:
        static void respond (WakeDescriptor& descriptor)
        {
            if (! descriptor.live)
                return;

            if (mayPark())
                park (descriptor.fd);
            else if (! onPluginMessageThread())
                standAside (descriptor);
        }

        /** A host's loop must never be held here, nor called again and again. */
        static void standAside (WakeDescriptor& descriptor)
        {
            descriptor.disarm();

            if (auto* waker = getInstanceWithoutCreating())
                waker->startTimer (500);
        }

        void timerCallback() override
        {
            if (onPluginMessageThread())
            {
                stopTimer();
                descriptor->arm();
            }
        }

        std::shared_ptr<WakeDescriptor> descriptor;

        JUCE_DECLARE_NON_COPYABLE (Waker)
    };

    JUCE_IMPLEMENT_SINGLETON (Waker)
}

void MessageThreadWake::install()
{
    // A standalone application's main thread waits on the loop already.
    if (! juce::JUCEApplicationBase::isStandaloneApp())
        Waker::getInstance();
}

} // namespace velunde
