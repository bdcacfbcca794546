#pragma once

#include <thread>

// Loads the desktop's font configuration (fontconfig's files and font caches) on a thread of its
// own, while the main thread connects to the display and sets up the application. Qt would load it
// the first time a text is laid out, on the main thread, a few milliseconds before the main window
// first shows. The thread only calls fontconfig, never Qt. Where fontconfig is not what Qt reads
// fonts through, nothing is done.
class FontConfigPreload
{
public:
    FontConfigPreload();
    // Waits for the thread.
    ~FontConfigPreload();

    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is loaded. Call it before anything lays out text: fontconfig
    // would otherwise load the whole configuration a second time alongside and throw one away.
    void wait();

private:
    std::thread m_thread;
};
